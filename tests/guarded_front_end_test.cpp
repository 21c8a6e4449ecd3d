// The guard a module puts around its front end (the terminal's): whatever the
// front end throws stays on the module's side, and the run ends as after a
// lost display: the correction undone, the display given back, the reason kept
// for the program to report. The whole program runs against in-memory devices
// behind a front end that throws std::bad_alloc at one chosen call.
#include "frontends/guarded_front_end.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>

#include "program/driver.hpp"
#include "testing/memory_devices.hpp"

namespace {

using daywell::calendar::DateParts;
using daywell::program::EndReason;

enum class Call { none, takeMode, present, readKey, beep, giveBack };

// In-memory devices as one front end, which throws at the `nth` call of `at`.
class FailingFrontEnd final : public daywell::frontends::FrontEnd,
                              public daywell::devices::Display,
                              public daywell::devices::Keyboard,
                              public daywell::devices::Speaker {
  public:
    FailingFrontEnd(Call at, int nth, daywell::testing::MemoryDisplay& screen,
                    const std::string& keys)
        : at_(at), nth_(nth), screen_(screen), keys_(keys) {}

    Display& display() override { return *this; }
    Keyboard& keyboard() override { return *this; }
    Speaker& speaker() override { return *this; }

    bool takeMode() override {
        fault(Call::takeMode);
        return screen_.takeMode();
    }
    void present(const daywell::devices::ScreenImage& image) override {
        fault(Call::present);
        screen_.present(image);
    }
    void giveBack() override {
        fault(Call::giveBack);
        screen_.giveBack();
    }
    int readKey() override {
        fault(Call::readKey);
        return keys_.readKey();
    }
    void beep() override { fault(Call::beep); }

  private:
    void fault(Call call) {
        if (call == at_ && --nth_ == 0) {
            throw std::bad_alloc();
        }
    }

    Call at_;
    int nth_;
    daywell::testing::MemoryDisplay& screen_;
    daywell::testing::ScriptedKeyboard keys_;
};

struct FailureCase {
    const char* what;
    Call at;
    int nth;
    EndReason end;
};

// The keys correct today's date to 12-31-1999 (the eleventh key), give a date
// that does not exist (a beep), then the sobriety date, and leave the results.
// The failures come after the correction, but for that of takeMode. A failed
// key read ends the run with keys still unread.
const std::string kKeys =
    "n12-31-1999"
    "y02-30-1991"
    "y03-20-1991q";
const DateParts kToday{1998, 6, 15};

const FailureCase kCases[] = {
    {"nothing fails", Call::none, 0, EndReason::userLeft},
    {"takeMode", Call::takeMode, 1, EndReason::displayFailed},
    {"a present after the correction", Call::present, 15, EndReason::keyboardEnded},
    {"a key read after the correction", Call::readKey, 14, EndReason::keyboardEnded},
    {"the beep", Call::beep, 1, EndReason::keyboardEnded},
    {"giveBack at the end", Call::giveBack, 1, EndReason::userLeft},
};

TEST(GuardedFrontEnd, EveryFailureStaysInsideAndEndsTheRunInOrder) {
    for (const FailureCase& c : kCases) {
        SCOPED_TRACE(c.what);
        daywell::testing::MemoryDisplay screen;
        daywell::testing::SettableClock clock(kToday);
        const auto frontEnd = daywell::frontends::guardedFrontEnd(
            std::make_unique<FailingFrontEnd>(c.at, c.nth, screen, kKeys));
        const daywell::devices::Devices devices{frontEnd->display(), frontEnd->keyboard(),
                                                frontEnd->speaker(), clock};
        daywell::program::ProgramEnd end;
        ASSERT_NO_THROW(end = daywell::program::runProgram(devices));
        EXPECT_EQ(end.reason, c.end);
        if (c.at == Call::none) {
            EXPECT_EQ(frontEnd->failure(), nullptr);
        } else {
            ASSERT_NE(frontEnd->failure(), nullptr);
            EXPECT_EQ(std::string(frontEnd->failure()), std::bad_alloc().what());
        }
        EXPECT_EQ(clock.today, kToday) << "the correction was not undone";
        if (c.at != Call::takeMode && c.at != Call::giveBack) {
            EXPECT_EQ(clock.written.size(), 2U) << "the correction was not made, or made again";
            EXPECT_FALSE(screen.inMode) << "the display was not given back";
        }
    }
}

}  // namespace

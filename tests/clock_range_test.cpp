// A clock whose date lies outside the years a correction may give (1980 to
// 2099): the interactive program treats its date as one the user must
// correct. "y" on it is answered by a beep and the question again, as a
// refused correction is; a clock that leaves those years after the answer is
// refused at the check, with a beep, before any number is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/keys.hpp"
#include "program/driver.hpp"
#include "testing/memory_devices.hpp"
#include "testing/watching_keyboard.hpp"

namespace {

using daywell::calendar::DateParts;
using daywell::devices::Devices;
using daywell::devices::kEscape;
using daywell::program::EndReason;
using daywell::testing::MemoryDisplay;
using daywell::testing::RecordingSpeaker;
using daywell::testing::SettableClock;
using daywell::testing::WatchingKeyboard;

const DateParts kJune15{1998, 6, 15};

bool isTitleShowing(const daywell::testing::Wait& wait, const std::string& date) {
    return wait.text(11, 30, 22) == "Is this correct [y/n]?" && wait.text(8, 36, 10) == date;
}

bool isResults(const daywell::testing::Wait& wait) {
    return wait.text(6, 33, 16) == "CONGRATULATIONS!";
}

TEST(ClockRange, AConfirmedDateOutsideTheClockYearsMustBeCorrected) {
    struct Case {
        DateParts clock;
        std::string shown;
    };
    for (const Case& c : std::vector<Case>{{{1979, 12, 31}, "12-31-1979"},
                                           {{1970, 1, 1}, "01-01-1970"},
                                           {{1900, 1, 1}, "01-01-1900"},
                                           {{2100, 1, 1}, "01-01-2100"},
                                           {{2150, 6, 15}, "06-15-2150"},
                                           {{9999, 12, 31}, "12-31-9999"}}) {
        SCOPED_TRACE(c.shown);
        MemoryDisplay display;
        RecordingSpeaker speaker;
        WatchingKeyboard keyboard(display, speaker);
        SettableClock clock(c.clock);
        keyboard.type("y");            // refused: a beep, the question again
        keyboard.type("y");            // and again
        keyboard.type("n06-15-1998");  // corrected
        keyboard.type("y03-20-1991");
        keyboard.press(kEscape);
        const auto end = daywell::program::runProgram(Devices{display, keyboard, speaker, clock});

        EXPECT_EQ(end.reason, EndReason::userLeft);
        const auto& waits = keyboard.waits;
        ASSERT_EQ(waits.size(), 1U + 1U + 1U + 10U + 1U + 10U + 1U);
        EXPECT_TRUE(isTitleShowing(waits[0], c.shown));
        EXPECT_TRUE(isTitleShowing(waits[1], c.shown));
        EXPECT_EQ(waits[1].beepsSoFar, 1);
        EXPECT_TRUE(isTitleShowing(waits[2], c.shown));
        EXPECT_EQ(waits[2].beepsSoFar, 2);
        EXPECT_TRUE(isTitleShowing(waits[13], "06-15-1998"));
        EXPECT_TRUE(isResults(waits.back()));
        EXPECT_EQ(waits.back().text(12, 41, 14), "2,645 days, or");
        EXPECT_EQ(speaker.beeps, 2);
        // The correction is undone at the end: the clock holds its own date again.
        EXPECT_EQ(clock.written, (std::vector<DateParts>{kJune15, c.clock}));
    }
}

TEST(ClockRange, TheClockYearsThemselvesAreConfirmedAtOnce) {
    for (const DateParts today : {DateParts{1980, 1, 1}, DateParts{2099, 12, 31}}) {
        MemoryDisplay display;
        RecordingSpeaker speaker;
        WatchingKeyboard keyboard(display, speaker);
        SettableClock clock(today);
        keyboard.type("y01-01-1980");
        keyboard.press(kEscape);
        daywell::program::runProgram(Devices{display, keyboard, speaker, clock});
        EXPECT_EQ(speaker.beeps, 0);
        ASSERT_EQ(keyboard.waits.size(), 12U);
        EXPECT_TRUE(isResults(keyboard.waits.back()));
    }
}

// Gives 06-15-1998 for the title and the answer, then a date far outside the
// clock's years: a machine's clock set by someone else while the sobriety date
// is typed.
class JumpingClock : public daywell::devices::Clock {
  public:
    DateParts readDate() override { return ++reads <= 2 ? kJune15 : DateParts{9999, 12, 31}; }
    bool setDate(const DateParts& /*date*/) override { return false; }
    void restoreDate() override {}
    int reads = 0;
};

TEST(ClockRange, AClockThatLeavesTheYearsBeforeTheCheckIsRefusedThere) {
    MemoryDisplay display;
    RecordingSpeaker speaker;
    WatchingKeyboard keyboard(display, speaker);
    JumpingClock clock;
    keyboard.type("y01-01-1900");
    const auto end = daywell::program::runProgram(Devices{display, keyboard, speaker, clock});
    EXPECT_EQ(end.reason, EndReason::keyboardEnded);
    EXPECT_EQ(speaker.beeps, 1);
    ASSERT_EQ(keyboard.waits.size(), 12U);
    EXPECT_TRUE(isTitleShowing(keyboard.waits.back(), "12-31-9999"));
    for (const auto& wait : keyboard.waits) {
        EXPECT_FALSE(isResults(wait));
    }
}

}  // namespace

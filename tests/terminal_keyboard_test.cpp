// The terminal's keyboard on a real pseudo-terminal: keys as the program reads
// them when their bytes come apart in time. A lone ESC with nothing after it
// is the Esc key once the moment has passed (25 ms, or ESCDELAY milliseconds),
// as for any curses program. The rest of a sequence cut off after ESC, ESC [
// or inside a character that comes within the moment, in a later read, still
// makes one key with it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "devices/keys.hpp"
#include "frontends/terminal/terminal_front_end.hpp"
#include "terminal_pty.hpp"

namespace {

using daywell::testing::PtyRun;
using namespace std::chrono_literals;

constexpr int kEndOfTest = 4;  // Ctrl+D, a key like any other here

// The child: the terminal's keyboard, each key's code on a line of the report
// until Ctrl+D.
void readKeys(int reportFd, const char* escapeDelay) {
    std::unique_ptr<daywell::frontends::FrontEnd> frontEnd =
        daywell::testing::openTerminalInChild(escapeDelay);
    auto say = [reportFd](const std::string& line) {
        [[maybe_unused]] const auto written = write(reportFd, line.data(), line.size());
    };
    say("ready\n");
    for (;;) {
        const int key = frontEnd->keyboard().readKey();
        if (key == kEndOfTest || key == daywell::devices::kEndOfInput) {
            break;
        }
        say(std::to_string(key) + "\n");
    }
    frontEnd.reset();
}

struct Part {
    std::string bytes;
    std::chrono::milliseconds pauseAfter;
};

struct TimingCase {
    const char* name;
    const char* escapeDelay;  // ESCDELAY, or unset
    std::vector<Part> parts;
    std::vector<int> keys;
    // Each part is typed once the child has read what came before, so that
    // the parts reach it in reads of their own.
    bool partsReadApart = false;
};

// The pauses are far from the moment waited for, on either side.
const TimingCase kTimingCases[] = {
    {"a cursor key split after ESC [", "2000", {{"\x1b[", 50ms}, {"A", 0ms}}, {0}},
    {"a function key split after ESC, ESCDELAY long", "2000", {{"\x1b", 300ms}, {"OP", 0ms}}, {0}},
    {"a character split inside", "2000", {{"\xc3", 50ms}, {"\xa9", 0ms}}, {0}},
    {"a lone ESC, ESCDELAY short", "30", {{"\x1b", 500ms}, {"[A", 0ms}}, {27, '[', 'A'}},
    {"a lone ESC, no ESCDELAY", nullptr, {{"\x1b", 500ms}, {"x", 0ms}}, {27, 'x'}},
    {"a whole sequence, no ESCDELAY", nullptr, {{"\x1b[A", 0ms}, {"\x1b\x1b[B", 0ms}}, {0, 27, 0}},
    {"ESCDELAY of no use", "soon", {{"\x1b", 500ms}, {"y", 0ms}}, {27, 'y'}},
    // Read on its own, a lone ESC still waits the moment: the bytes typed
    // right after it was read join it into a cursor key.
    {"a lone ESC read alone, the rest within the moment, no ESCDELAY",
     nullptr,
     {{"\x1b", 0ms}, {"[A", 0ms}},
     {0},
     true},
    {"a cursor key in two writes after ESC [, no ESCDELAY",
     nullptr,
     {{"\x1b[", 0ms}, {"A", 0ms}},
     {0}},
    {"a character in two writes, no ESCDELAY", nullptr, {{"\xc3", 0ms}, {"\xa9", 0ms}}, {0}},
};

TEST(TerminalKeyboard, KeysWhoseBytesComeApart) {
    for (const TimingCase& c : kTimingCases) {
        SCOPED_TRACE(c.name);
        PtyRun::Setup setup;
        setup.child = [&c](int reportFd) { readKeys(reportFd, c.escapeDelay); };
        PtyRun run(setup);
        ASSERT_TRUE(run.waitForReport("ready\n"));
        for (const Part& part : c.parts) {
            if (c.partsReadApart) {
                ASSERT_TRUE(run.typeAndWaitUntilRead(part.bytes));
            } else {
                ASSERT_TRUE(run.type(part.bytes));
            }
            std::this_thread::sleep_for(part.pauseAfter);
        }
        ASSERT_TRUE(run.type(std::string(1, static_cast<char>(kEndOfTest))));
        int status = -1;
        std::string report;
        ASSERT_TRUE(run.finish(status, report));
        EXPECT_EQ(status, 0);
        std::istringstream lines(report);
        std::string ready;
        lines >> ready;
        std::vector<int> keys;
        for (int key = 0; lines >> key;) {
            keys.push_back(key);
        }
        EXPECT_EQ(keys, c.keys);
    }
}

}  // namespace

// The line front end: what a present writes, read from hand-made cells, and the
// real front end on a pseudo-terminal. There the program runs in a child
// process whose standard input (and, but for one case, output) is the
// terminal; this process types the keys, reads the lines and brings the
// faults. The child reports how the program ended, the signal it saw and
// whether the terminal's settings are as they were before.
#include "frontends/line/line_front_end.hpp"

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "devices/keys.hpp"
#include "frontends/line_text.hpp"
#include "program/driver.hpp"
#include "services/signals.hpp"
#include "terminal_pty.hpp"
#include "testing/memory_devices.hpp"

namespace {

using daywell::devices::InputPoint;
using daywell::devices::ScreenRecord;
using daywell::frontends::changedLines;
using daywell::frontends::readScreen;
using daywell::frontends::ScreenReading;

// `text` written into a record from (row, column) on, as the screen records it.
void put(ScreenRecord& record, int row, int column, std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        record.cells[ScreenRecord::index(row, column) + at].character =
            static_cast<std::uint8_t>(text[at]);
    }
}
const std::string kBlock(1, static_cast<char>(daywell::devices::kBlockCursor));

// A question on row 5 and its field on row 7, typed into; while the field is
// open, the block after what was typed and the input point on it.
ScreenRecord question(std::string_view typed, bool open = true) {
    ScreenRecord record;
    put(record, 3, 24, "Welcome");
    put(record, 5, 30, "Which date?");
    put(record, 7, 36, std::string(typed) + (open ? kBlock : ""));
    if (open) {
        record.input = InputPoint{7, 36 + static_cast<int>(typed.size()), true};
    }
    return record;
}

// What a present of `now` writes after a present of `before` (none: the first).
std::string presented(const ScreenRecord* before, const ScreenRecord& now, bool utf8 = true) {
    const ScreenReading reading = readScreen(now, utf8);
    if (before == nullptr) {
        return changedLines(nullptr, reading);
    }
    const ScreenReading was = readScreen(*before, utf8);
    return changedLines(&was, reading);
}

struct PresentCase {
    const char* what;
    ScreenRecord before;
    ScreenRecord now;
    std::string lines;
};

TEST(LineText, WritesTheRowsThatChangedInReadingOrder) {
    ScreenRecord twoItems = question("03");
    put(twoItems, 9, 2, "left");
    put(twoItems, 9, 70, "right");
    ScreenRecord other;
    put(other, 3, 24, "Welcome");
    put(other, 5, 30, "Another line");
    // A prompt that waits for a key: its input point is its first character.
    ScreenRecord prompt = other;
    put(prompt, 24, 15, "Press [SPACE]");
    prompt.input = InputPoint{24, 15, false};
    // A block that is not the field's cursor is a character like any other.
    ScreenRecord block = other;
    put(block, 9, 2, kBlock + "x");
    const std::vector<PresentCase> cases = {
        {"a key typed: the field as it stands", question("0"), question("03"), "03\n"},
        {"a key the field ignores: the block again, nothing", question("03"), question("03"), ""},
        {"Backspace", question("03"), question("0"), "0\n"},
        {"Backspace empties the field: an empty line", question("0"), question(""), "\n"},
        {"a field that opens empty: nothing", question("y", false), question(""), ""},
        {"a row's text from its first to its last character", question("03"), twoItems,
         "left" + std::string(64, ' ') + "right\n"},
        {"text gone: the screen read whole, unchanged rows too", twoItems, other,
         "Welcome\nAnother line\n"},
        {"text gone where a field opens: just the rows that changed", question("12-31-1999", false),
         question(""), ""},
        {"a prompt's input point: its text reads whole", other, prompt, "Press [SPACE]\n"},
        {"a block away from the input point", other, block, "\u2588x\n"},
    };
    for (const PresentCase& c : cases) {
        EXPECT_EQ(presented(&c.before, c.now), c.lines) << c.what;
    }
}

TEST(LineText, TheFirstPresentWritesEveryRowWithText) {
    EXPECT_EQ(presented(nullptr, question("")), "Welcome\nWhich date?\n");
    EXPECT_EQ(presented(nullptr, question("0")), "Welcome\nWhich date?\n0\n");
}

// Every code a cell can hold: none is written as a control character, ESC
// least of all; outside ASCII, UTF-8 in a UTF-8 locale and '?' otherwise.
TEST(LineText, NoCellIsWrittenAsAControlCharacter) {
    for (const bool utf8 : {true, false}) {
        ScreenRecord record;
        for (int code = 0; code < 256; ++code) {
            record.cells[static_cast<std::size_t>(code * 9)].character =
                static_cast<std::uint8_t>(code);
        }
        const std::string lines = presented(nullptr, record, utf8);
        for (const char byte : lines) {
            const auto code = static_cast<unsigned char>(byte);
            EXPECT_TRUE(code == '\n' || (code >= 0x20 && code != 0x7F)) << "byte " << int(code);
            EXPECT_TRUE(utf8 || code < 0x80) << "byte " << int(code);
        }
    }
    ScreenRecord marked;
    put(marked, 1, 1, std::string{'\x1b', '\x7f', '\x82'});
    EXPECT_EQ(presented(nullptr, marked, true), "\u2190\u2302\u00e9\n");
    EXPECT_EQ(presented(nullptr, marked, false), "???\n");
}

// --- The front end on a pseudo-terminal -------------------------------------

bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// The child: the program on the line front end, today 06-15-1998, then its
// report on `reportFd`: reason (-1 when the program threw), signal, settings.
[[noreturn]] void runChild(int reportFd) {
    setenv("LC_ALL", "C.UTF-8", 1);
    termios before{};
    tcgetattr(STDIN_FILENO, &before);
    if (!daywell::services::installTerminationHandlers()) {
        _exit(3);
    }
    int reason = -1;
    {
        auto frontEnd = daywell::frontends::openLineFrontEnd();
        daywell::testing::SettableClock clock({1998, 6, 15});
        const daywell::devices::Devices devices{frontEnd->display(), frontEnd->keyboard(),
                                                frontEnd->speaker(), clock};
        try {
            reason = static_cast<int>(daywell::program::runProgram(devices).reason);
        } catch (const std::exception&) {
        }
    }
    termios after{};
    const bool same = tcgetattr(STDIN_FILENO, &after) == 0 && sameSettings(before, after);
    char report[64];
    const int length =
        std::snprintf(report, sizeof report, "%d %d %s\n", reason,
                      daywell::services::terminationSignal(), same ? "same" : "changed");
    [[maybe_unused]] const auto written = write(reportFd, report, static_cast<std::size_t>(length));
    _exit(0);
}

struct Report {
    bool ended = false;  // by itself, with status 0
    int reason = -2;
    int signal = -1;
    std::string settings;
};

// The child on a new pseudo-terminal (testing::PtyRun), and its report. With
// `outputNobodyReads` the child's standard output is a pipe without a reader.
class LineRun {
  public:
    explicit LineRun(bool outputNobodyReads = false)
        : run_(daywell::testing::PtyRun::Setup{"", 30, 80, [outputNobodyReads](int reportFd) {
                                                   if (outputNobodyReads) {
                                                       int output[2];
                                                       if (pipe(output) != 0) {
                                                           _exit(4);
                                                       }
                                                       close(output[0]);
                                                       dup2(output[1], STDOUT_FILENO);
                                                       close(output[1]);
                                                   }
                                                   std::signal(SIGPIPE, SIG_DFL);
                                                   runChild(reportFd);
                                               }}) {}

    void type(const std::string& keys) { run_.type(keys); }
    bool waitFor(const std::string& text) { return run_.waitForLines(text); }
    std::string lines() const { return run_.lines(); }
    termios settings() const { return run_.settings(); }
    const termios& settingsBefore() const { return run_.settingsBefore(); }
    void signal(int number) const { run_.signal(number); }

    Report finish() {
        Report report;
        int status = -1;
        std::string text;
        if (!run_.finish(status, text)) {
            return report;
        }
        report.ended = status == 0;
        std::istringstream(text) >> report.reason >> report.signal >> report.settings;
        return report;
    }

  private:
    daywell::testing::PtyRun run_;
};

constexpr int kUserLeft = static_cast<int>(daywell::program::EndReason::userLeft);
constexpr int kKeyboardEnded = static_cast<int>(daywell::program::EndReason::keyboardEnded);
const std::string kTitle =
    "Welcome to the Daywell!\nToday is:\n06-15-1998\nIs this correct [y/n]?\n"
    "One day at a time.  c 2026 the Daywell team.\n";
const std::string kPrompt = "y\nPlease input your\nSobriety Date [mm-dd-yyyy]\n";

// Keys one at a time without echo, as the terminal sends them: DEL is
// Backspace, Enter a carriage return the field ignores, Esc alone ends it.
TEST(LineFrontEnd, TakesKeysOneAtATimeWithoutEchoAndGivesTheTerminalBack) {
    LineRun run;
    ASSERT_TRUE(run.waitFor(kTitle));
    const termios raw = run.settings();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u) << "still a line at a time, or echoed";
    EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl+C no longer interrupts";
    run.type("y0");
    ASSERT_TRUE(run.waitFor("\n0\n"));
    run.type("\x7f\r03-20-1991");
    ASSERT_TRUE(run.waitFor("Press [SPACE]"));
    run.type("\x1b");
    const Report report = run.finish();
    ASSERT_TRUE(report.ended);
    EXPECT_EQ(report.reason, kUserLeft);
    EXPECT_EQ(report.settings, "same");
    EXPECT_TRUE(sameSettings(run.settings(), run.settingsBefore()));
    const std::string lines = run.lines();
    EXPECT_EQ(lines.substr(0, kTitle.size() + kPrompt.size() + 8),
              kTitle + kPrompt + "0\n\n0\n03\n")
        << lines;
    EXPECT_EQ(lines.find('\a'), std::string::npos) << "a bell without a beep";
}

// A terminating signal in the beep's pause, or Ctrl+C typed into a field:
// the orderly end, with the terminal's settings put back.
TEST(LineFrontEnd, ASignalEndsItWithTheTerminalGivenBack) {
    struct SignalCase {
        const char* what;
        const char* keys;
        const char* waitFor;
        int signal;        // sent by this side, 0 for none
        const char* ctrl;  // typed after the wait
        int seen;
    };
    const std::vector<SignalCase> cases = {
        {"SIGTERM in the pause of the rejected date's beep", "y02-30-1991", "02-30-1991\n\a",
         SIGTERM, "", SIGTERM},
        {"Ctrl+C in the sobriety field", "y03", "\n03\n", 0, "\x03", SIGINT},
    };
    for (const SignalCase& c : cases) {
        LineRun run;
        ASSERT_TRUE(run.waitFor(kTitle)) << c.what;
        run.type(c.keys);
        ASSERT_TRUE(run.waitFor(c.waitFor)) << c.what;
        if (c.signal != 0) {
            run.signal(c.signal);
        }
        run.type(c.ctrl);
        const Report report = run.finish();
        ASSERT_TRUE(report.ended) << c.what;
        EXPECT_EQ(report.reason, kKeyboardEnded) << c.what;
        EXPECT_EQ(report.signal, c.seen) << c.what;
        EXPECT_EQ(report.settings, "same") << c.what;
    }
}

// Its output cannot be written (nobody reads it): the program throws rather
// than being killed by SIGPIPE, and the keyboard's terminal is given back.
TEST(LineFrontEnd, AnOutputNobodyReadsEndsItWithTheTerminalGivenBack) {
    LineRun run(true);
    const Report report = run.finish();
    ASSERT_TRUE(report.ended) << "killed, or still running";
    EXPECT_EQ(report.reason, -1) << "the program did not fail";
    EXPECT_EQ(report.settings, "same");
}

}  // namespace

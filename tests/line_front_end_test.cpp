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
#include <optional>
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
    // The field finished: its last character typed, then a new screen.
    ScreenRecord finished = other;
    finished.finishedField = "12-31-1999";
    ScreenRecord finishedHere = question("12-31-1999", false);
    finishedHere.finishedField = "12-31-1999";
    ScreenRecord refusedHere = finishedHere;
    refusedHere.notice = "12-31-1999 cannot be used: it is after today.";
    ScreenRecord refused = other;
    refused.finishedField = "12-31-1999";
    refused.notice = refusedHere.notice;
    ScreenRecord controls = other;
    controls.notice = "one\ntwo\x1b\x82";
    const std::vector<PresentCase> cases = {
        {"the first key typed", question(""), question("0"), "0\n"},
        {"a key typed: that key alone", question("0"), question("03"), "3\n"},
        {"a key the field ignores: the block again, nothing", question("03"), question("03"), ""},
        {"Backspace: what is left", question("03-"), question("03"), "03\n"},
        {"Backspace empties the field: an empty line", question("0"), question(""), "\n"},
        {"the last key, then a new screen: the whole field first", question("12-31-199"), finished,
         "12-31-1999\nWelcome\nAnother line\n"},
        {"the last key on the same screen: the whole field once", question("12-31-199"),
         finishedHere, "12-31-1999\n"},
        {"a refusal on the same screen: the field, then why", question("12-31-199"), refusedHere,
         "12-31-1999\n12-31-1999 cannot be used: it is after today.\n"},
        {"a refusal, then a new screen: the field, why, then the screen", question("12-31-199"),
         refused,
         "12-31-1999\n12-31-1999 cannot be used: it is after today.\nWelcome\n"
         "Another line\n"},
        {"a notice with control characters: one line, each as '?'", other, controls, "one?two??\n"},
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

// The credit line's "c" with a circle around it (and an "r" so marked) reads
// as the sign it then is: the sign in UTF-8, the letter in brackets in plain
// ASCII; a letter without the circle reads as itself.
TEST(LineText, ACircledLetterReadsAsItsSign) {
    struct CircleCase {
        const char* letters;
        bool utf8;
        const char* reads;
    };
    const std::vector<CircleCase> cases = {
        {"c", true, "\u00A9 2026"}, {"c", false, "(c) 2026"}, {"C", false, "(C) 2026"},
        {"r", true, "\u00AE 2026"}, {"R", false, "(R) 2026"}, {"x", true, "x 2026"},
    };
    for (const CircleCase& c : cases) {
        ScreenRecord record;
        put(record, 28, 39, std::string(c.letters) + " 2026");
        record.cells[ScreenRecord::index(28, 39)].drawn = daywell::devices::kCircleMark;
        EXPECT_EQ(presented(nullptr, record, c.utf8), std::string(c.reads) + "\n")
            << c.letters << (c.utf8 ? " in UTF-8" : " in ASCII");
    }
}

// A key written back as a line holds no control byte, and no byte outside
// ASCII where the text is plain: a printable character as itself, a key
// without one by its name, and bytes that are no whole character as "?".
TEST(LineText, AKeyIsWrittenBackAsTypedOrByItsName) {
    struct KeyCase {
        std::string bytes;
        int code;
        bool utf8;
        const char* written;
    };
    const std::vector<KeyCase> cases = {
        {"x", 'x', true, "x"},
        {" ", daywell::devices::kSpace, true, "[Space]"},
        {"\x7f", daywell::devices::kBackspace, true, "[Backspace]"},
        {"\r", daywell::devices::kEnter, true, "[Enter]"},
        {"\x1b", daywell::devices::kEscape, true, "[Esc]"},
        {std::string(1, '\0'), 0, true, "[Ctrl+@]"},
        {"\x04", 4, true, "[Ctrl+D]"},
        {"\x1b[A", 0, true, "[Up]"},
        {"\x1bOP", 0, true, "[F1]"},
        {"\x1b[15~", 0, true, "[Special key]"},
        {"\x1bx", 0, true, "[Special key]"},
        {"\xc3\xa9", 0, true, "\xc3\xa9"},
        {"\xc3\xa9", 0, false, "?"},
        {"\xc3", 0, true, "?"},
        {"\xe9", 0, false, "?"},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(daywell::frontends::keyText(c.bytes, c.code, c.utf8), c.written)
            << c.written << (c.utf8 ? " in UTF-8" : " in ASCII");
    }
}

// --- The program's lines, on in-memory devices ------------------------------

// The in-memory display, reading each present as the line front end does.
class ReadingDisplay : public daywell::testing::MemoryDisplay {
  public:
    void present(const daywell::devices::ScreenImage& image) override {
        MemoryDisplay::present(image);
        ScreenReading now = readScreen(image.record, true);
        lines += changedLines(shown_ ? &*shown_ : nullptr, now);
        shown_ = std::move(now);
    }
    std::string lines;

  private:
    std::optional<ScreenReading> shown_;
};

// The lines of a run of the program with `keys`, today `today`, until the keys
// run out.
std::string programLines(const std::string& keys, daywell::calendar::DateParts today,
                         bool clockRefuses = false) {
    ReadingDisplay display;
    daywell::testing::ScriptedKeyboard keyboard(keys);
    daywell::testing::RecordingSpeaker speaker;
    daywell::testing::SettableClock clock(today);
    clock.refuseAll = clockRefuses;
    daywell::program::runProgram({display, keyboard, speaker, clock});
    return display.lines;
}

// Every date the program refuses is followed by one line saying which and
// why; then the title screen: whole after a sobriety date, its changed rows
// after a correction, nothing when it has not changed. What the driver checks:
// the clock's date on "y", a typed correction of today's date (by the clock's
// text rules, or by the clock itself), the sobriety date with today's.
TEST(LineText, ARefusedDateIsFollowedByWhyItCannotBeUsed) {
    struct RefusalCase {
        std::string keys;
        daywell::calendar::DateParts today;
        std::string lines;  // the field and the notice
        bool clockRefuses = false;
    };
    const daywell::calendar::DateParts june15{1998, 6, 15};
    const std::string title = "Welcome to the Daywell!\n";
    const std::vector<RefusalCase> cases = {
        {"y02-30-1991", june15,
         "02-30-1991\n02-30-1991 cannot be used: February 1991 has no day 30."},
        {"y02-29-1991", june15,
         "02-29-1991\n02-29-1991 cannot be used: February 1991 has no day 29."},
        {"y04-00-1991", june15, "04-00-1991\n04-00-1991 cannot be used: April 1991 has no day 0."},
        {"y13-20-1991", june15, "13-20-1991\n13-20-1991 cannot be used: there is no month 13."},
        {"y03-20-1899", june15, "03-20-1899\n03-20-1899 cannot be used: it is before 1900."},
        {"y06-15-1999", june15, "06-15-1999\n06-15-1999 cannot be used: it is after today."},
        {"y06-16-1998", june15, "06-16-1998\n06-16-1998 cannot be used: it is after today."},
        {"y12/31/1999", june15, "12/31/1999\n12/31/1999 cannot be used: it is after today."},
        {"yYYYYNNNNyy", june15, "YYYYNNNNyy\nYYYYNNNNyy cannot be used: it is not a date."},
        {"y03-20-yyyy", june15, "03-20-yyyy\n03-20-yyyy cannot be used: it is not a date."},
        {"n02-29-1999", june15,
         "02-29-1999\n02-29-1999 cannot be used: February 1999 has no day 29."},
        {"n13-01-1999", june15, "13-01-1999\n13-01-1999 cannot be used: there is no month 13."},
        {"n01-01-1979", june15,
         "01-01-1979\n01-01-1979 cannot be used: it is not from 1980 to 2099."},
        {"n01-01-2100", june15,
         "01-01-2100\n01-01-2100 cannot be used: it is not from 1980 to 2099."},
        {"n12\\31\\1999", june15, "12\\31\\1999\n12\\31\\1999 cannot be used: it is not a date."},
        {"nY1-01-1999", june15, "Y1-01-1999\nY1-01-1999 cannot be used: it is not a date."},
        {"n12-22-2026", june15,
         "12-22-2026\n12-22-2026 cannot be used: the clock would not take it.", true},
        {"y",
         {2100, 1, 1},
         "y\nToday's date 01-01-2100 cannot be used: it is not from 1980 to 2099."},
        {"y",
         {1979, 12, 31},
         "y\nToday's date 12-31-1979 cannot be used: it is not from 1980 to 2099."},
    };
    for (const RefusalCase& c : cases) {
        const std::string lines = programLines(c.keys, c.today, c.clockRefuses);
        const std::size_t at = lines.find(c.lines + "\n");
        ASSERT_NE(at, std::string::npos) << c.keys << " wrote:\n" << lines;
        const std::string rest = lines.substr(at + c.lines.size() + 1);
        if (c.keys == "y") {  // the title screen as it was: nothing more
            EXPECT_EQ(rest, "") << c.keys;
        } else {
            const std::string then = c.keys[0] == 'n' ? "Today is:\n06-15-1998\n" : title;
            EXPECT_EQ(rest.substr(0, then.size()), then) << c.keys << " wrote:\n" << lines;
        }
        EXPECT_EQ(lines.find("cannot be used", at + c.lines.size()), std::string::npos)
            << c.keys << ": another notice";
    }
    // Dates the program takes: no notice.
    for (const std::string keys : {"y02-29-1992", "y06-15-1998", "y01-01-1900", "n12-22-2026y"}) {
        EXPECT_EQ(programLines(keys, june15).find("cannot be used"), std::string::npos) << keys;
    }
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
    "One day at a time.  \u00A9 2026 the Daywell team.\n";
const std::string kPrompt = "y\nPlease input your\nSobriety Date [mm-dd-yyyy]\n";

// Keys one at a time without echo, as the terminal sends them: DEL is
// Backspace, Enter a carriage return the field ignores (and writes by its
// name), Esc alone ends it.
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
    const std::string typed = kTitle + kPrompt + "0\n\n[Enter]\n0\n3\n";
    EXPECT_EQ(lines.substr(0, typed.size()), typed) << lines;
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
        {"SIGTERM in the pause of the rejected date's beep", "y02-30-1991",
         "02-30-1991\n02-30-1991 cannot be used: February 1991 has no day 30.\n\a", SIGTERM, "",
         SIGTERM},
        {"Ctrl+C in the sobriety field", "y03", "\n0\n3\n", 0, "\x03", SIGINT},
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

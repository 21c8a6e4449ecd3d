// Faults the terminal front end survives, on a real pseudo-terminal: the
// program runs in a child process whose standard input and output are the
// terminal's, with the real terminal front end and the machine's-clock mode
// (corrections written to the clock) on a stand-in machine clock; this process
// types the keys, reads what the terminal shows, and brings the fault: the
// terminal closing under the program (with a hang-up signal, and with the
// hang-up ignored so that only the input ends), SIGTERM during the beep and
// during a field, a thousand unconfirmed answers typed ahead.
//
// After every fault the child reports how the program ended, the signal it
// saw, the clock's date and time of day, every date written to the clock, and
// whether the terminal's settings are as they were before the program. What
// the program wrote is played into a terminal emulator, which must show what
// a user would: the screens, the bell, and at the end the user's own screen
// back with its cursor.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "frontends/terminal/terminal_front_end.hpp"
#include "program/driver.hpp"
#include "services/clock/system_clock.hpp"
#include "services/signals.hpp"
#include "terminal_pty.hpp"

namespace {

using daywell::calendar::DateParts;
using daywell::program::EndReason;
using namespace std::chrono_literals;

// 06-15-1998 10:00:00 UTC, the stand-in machine's time at start.
constexpr std::time_t kStart = 897'904'800;
constexpr long kTimeOfDay = 10 * 3600;
const std::string kBlockCursor = "\u2588";

// The machine's clock, kept in memory; writes are recorded.
class StandInMachine : public daywell::services::MachineTime {
  public:
    timespec now() override { return now_; }
    daywell::services::Result<void> set(const timespec& time) override {
        now_ = time;
        ++writes;
        return {};
    }
    timespec now_{kStart, 0};
    int writes = 0;
};

// Times the front end's beep.
class CountingSpeaker : public daywell::devices::Speaker {
  public:
    explicit CountingSpeaker(Speaker& speaker) : speaker_(speaker) {}
    void beep() override {
        ++beeps;
        speaker_.beep();
    }
    int beeps = 0;

  private:
    Speaker& speaker_;
};

bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// The child: the program on the terminal at standard input and output, then
// its report on `reportFd`: reason, signal, clock date, seconds into the day,
// clock writes, settings ("same", "changed" or "gone"), longest beep in ms.
struct ProgramSetup {
    std::string typed;  // typed ahead, before the program starts
    bool ignoreHangup = false;
    unsigned short rows = 30;
    unsigned short columns = 80;
    std::string lines;  // LINES and COLUMNS in the program's environment, unset when empty
    std::string columnsVariable;
};

ProgramSetup typedAhead(std::string typed, bool ignoreHangup = false) {
    ProgramSetup setup;
    setup.typed = std::move(typed);
    setup.ignoreHangup = ignoreHangup;
    return setup;
}

// A terminal that reports no size, with LINES and COLUMNS as given.
ProgramSetup sizeless(std::string lines, std::string columns) {
    ProgramSetup setup;
    setup.rows = 0;
    setup.columns = 0;
    setup.lines = std::move(lines);
    setup.columnsVariable = std::move(columns);
    return setup;
}

[[noreturn]] void runChild(int reportFd, const ProgramSetup& setup) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    if (!setup.lines.empty()) {
        setenv("LINES", setup.lines.c_str(), 1);
    }
    if (!setup.columnsVariable.empty()) {
        setenv("COLUMNS", setup.columnsVariable.c_str(), 1);
    }
    tzset();
    if (setup.ignoreHangup) {
        std::signal(SIGHUP, SIG_IGN);
    }
    termios before{};
    tcgetattr(STDIN_FILENO, &before);
    if (!daywell::services::installTerminationHandlers()) {
        _exit(3);
    }
    auto opened = daywell::frontends::openTerminalFrontEnd(
        daywell::frontends::FrontEndContext{daywell::services::terminationFd()});
    if (!opened) {
        _exit(4);
    }
    std::unique_ptr<daywell::frontends::FrontEnd> frontEnd = std::move(*opened);
    StandInMachine machine;
    daywell::services::SystemClock clock(machine);
    CountingSpeaker speaker(frontEnd->speaker());
    const daywell::devices::Devices devices{frontEnd->display(), frontEnd->keyboard(), speaker,
                                            clock};
    const auto end = daywell::program::runProgram(devices);
    frontEnd.reset();
    termios after{};
    const char* settings = tcgetattr(STDIN_FILENO, &after) != 0 ? "gone"
                           : sameSettings(before, after)        ? "same"
                                                                : "changed";
    const DateParts today = daywell::services::localDateAt(machine.now_.tv_sec);
    char report[256];
    const int length = std::snprintf(
        report, sizeof report, "%d %d %04d-%02d-%02d %ld %d %s %d\n", static_cast<int>(end.reason),
        daywell::services::terminationSignal(), today.year, today.month, today.day,
        static_cast<long>(machine.now_.tv_sec % 86400), machine.writes, settings, speaker.beeps);
    [[maybe_unused]] const auto written = write(reportFd, report, static_cast<std::size_t>(length));
    _exit(0);
}

struct Report {
    bool ended = false;  // the child ended by itself within the time allowed
    int exitStatus = -1;
    int reason = -1;
    int signal = -1;
    std::string date;
    long timeOfDay = -1;
    int writes = -1;
    std::string settings;
    int beeps = -1;
};

// The program in a child on a new pseudo-terminal.
class ProgramRun : public daywell::testing::PtyRun {
  public:
    explicit ProgramRun(const ProgramSetup& setup)
        : PtyRun(Setup{setup.typed, setup.rows, setup.columns,
                       [setup](int reportFd) { runChild(reportFd, setup); }}) {}

    Report finish() {
        Report report;
        std::string text;
        if (!PtyRun::finish(report.exitStatus, text)) {
            return report;
        }
        report.ended = true;
        std::istringstream fields(text);
        fields >> report.reason >> report.signal >> report.date >> report.timeOfDay >>
            report.writes >> report.settings >> report.beeps;
        return report;
    }
};

constexpr int kKeyboardEnded = static_cast<int>(EndReason::keyboardEnded);
constexpr int kUserLeft = static_cast<int>(EndReason::userLeft);

// The checks every orderly end shares: the program ended by itself, put the
// clock back to the date it had at start with its time of day, and left the
// terminal as it was (when it is still there).
void expectOrderlyEnd(const Report& report, int reason, int signal, int writes,
                      const std::string& settings, const daywell::testing::PtyRun& run) {
    ASSERT_TRUE(report.ended) << "the program did not end";
    EXPECT_EQ(report.exitStatus, 0) << "the child failed before its report";
    EXPECT_EQ(report.reason, reason);
    EXPECT_EQ(report.signal, signal);
    EXPECT_EQ(report.date, "1998-06-15");
    EXPECT_EQ(report.timeOfDay, kTimeOfDay);
    EXPECT_EQ(report.writes, writes);
    EXPECT_EQ(report.settings, settings);
    if (settings != "gone") {
        EXPECT_FALSE(run.screen().alternate()) << "the alternate screen is still on";
        EXPECT_TRUE(run.screen().cursorVisible()) << "the cursor is still hidden";
    }
}

// Until the emulated terminal shows `text`, or for "\a" has rung its bell.
bool waitForShown(daywell::testing::PtyRun& run, const std::string& text) {
    return text == "\a" ? run.waitForBells(1) : run.waitForScreen(text);
}

// The terminal closes while the program waits in the sobriety date, after a
// correction: the hang-up ends it in the orderly way; with the hang-up
// ignored (as under nohup) the end of the input does, without a busy loop.
TEST(TerminalFaults, TheTerminalClosingUnderTheProgram) {
    for (const bool ignoreHangup : {false, true}) {
        SCOPED_TRACE(ignoreHangup ? "hang-up ignored" : "hang-up");
        ProgramRun run(typedAhead("n12-31-1999y03-2", ignoreHangup));
        ASSERT_TRUE(run.waitForScreen("Sobriety"));
        ASSERT_TRUE(run.waitForScreen("2" + kBlockCursor));
        run.closeTerminal();
        expectOrderlyEnd(run.finish(), kKeyboardEnded, ignoreHangup ? 0 : SIGHUP, 2, "gone", run);
    }
}

// SIGTERM while the program waits in a field, and while it beeps (with keys
// typed ahead that would go on to the results): it ends at once, the clock and
// the terminal put back.
TEST(TerminalFaults, SigtermDuringAFieldAndDuringTheBeep) {
    struct Case {
        const char* name;
        std::string typed;
        std::vector<std::string> shownFirst;  // in this order, before the signal
    };
    const std::vector<Case> cases = {
        {"in the sobriety date", "n12-31-1999y03-2", {"Sobriety", "2" + kBlockCursor}},
        {"in a second correction",
         "n12-31-1999n01-1",
         // Drawn once, at the wait: the screens before it went by behind keys typed ahead.
         {"today's", "01-1" + kBlockCursor}},
        {"in the beep of a rejected date",
         "n12-31-1999y02-30-1991y03-20-1991q",
         {"Sobriety", "\a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run(typedAhead(c.typed));
        for (const std::string& text : c.shownFirst) {
            ASSERT_TRUE(waitForShown(run, text));
        }
        run.signal(SIGTERM);
        const Report report = run.finish();
        expectOrderlyEnd(report, kKeyboardEnded, SIGTERM, 2, "same", run);
        EXPECT_FALSE(run.screenShowed("CONGRATULATIONS!"));
        // Only the rejected date beeps, and the signal ends the run in that beep.
        EXPECT_EQ(report.beeps, c.shownFirst.back() == "\a" ? 1 : 0);
    }
}

// A thousand answers that are not a confirmation, typed ahead all at once
// (more than one read of the terminal takes): the question each time, then
// the run goes on to the results and ends with the key after them.
TEST(TerminalFaults, AThousandUnconfirmedAnswersTypedAhead) {
    const std::string unconfirming = "0123456789-/\\";
    std::string typed;
    for (int i = 0; i < 1000; ++i) {
        typed += unconfirming[static_cast<std::size_t>(i) % unconfirming.size()];
    }
    ProgramRun run(typedAhead(typed + "y03-20-1991q"));
    const Report report = run.finish();
    expectOrderlyEnd(report, kUserLeft, 0, 0, "same", run);
    EXPECT_TRUE(run.screenShowed("2,645"));
    EXPECT_EQ(report.beeps, 0);
}

// A long paste of rejected dates, each one beeping, and Ctrl+C behind it. The
// paste (100 KB, more than the terminal's own buffers hold) is read into the
// program's own queue at once, also during the beeps' pauses, so the Ctrl+C
// reaches the terminal driver as soon as it is typed, and its signal ends the
// run in the first beep or so, not after thousands.
TEST(TerminalFaults, CtrlCBehindALongPasteActsAtOnce) {
    std::string paste;
    while (paste.size() < 100'000) {
        paste += "y01-45-1990";  // confirmed, then a date rejected: a beep, and the question again
    }
    ProgramRun run(typedAhead(""));
    ASSERT_TRUE(run.waitForScreen("correct"));
    ASSERT_TRUE(run.type(paste + "\x03"));
    const Report report = run.finish();
    expectOrderlyEnd(report, kKeyboardEnded, SIGINT, 0, "same", run);
    EXPECT_LE(report.beeps, 2) << "beeps before the signal took effect";
}

// Ctrl+S is a key like any other while the program runs, not a stop to the
// terminal's output (which would freeze the screen until Ctrl+Q); the
// terminal's flow control is back on at the end.
TEST(TerminalFaults, CtrlSDoesNotFreezeTheScreen) {
    ProgramRun run(typedAhead(""));
    ASSERT_TRUE(run.waitForScreen("correct"));
    EXPECT_EQ(run.settings().c_iflag & IXON, 0U) << "output flow control is on while running";
    ASSERT_TRUE(run.type("\x13y"));
    ASSERT_TRUE(run.waitForScreen("Sobriety"));
    run.signal(SIGTERM);
    const Report report = run.finish();
    expectOrderlyEnd(report, kKeyboardEnded, SIGTERM, 0, "same", run);
    EXPECT_NE(run.settings().c_iflag & IXON, 0U) << "output flow control is not back";
}

// A terminal that reports its size as 0 x 0: LINES and COLUMNS give the size,
// and without them the terminal's description does (xterm-256color describes
// 80 x 24, too small, so the message says so).
TEST(TerminalFaults, ATerminalThatReportsNoSize) {
    {
        SCOPED_TRACE("LINES and COLUMNS");
        ProgramRun run(sizeless("30", "80"));
        ASSERT_TRUE(run.waitForScreen("correct"));
        run.signal(SIGTERM);
        expectOrderlyEnd(run.finish(), kKeyboardEnded, SIGTERM, 0, "same", run);
        EXPECT_FALSE(run.screenShowed("Daywell needs"));
    }
    {
        SCOPED_TRACE("the terminal's description");
        ProgramRun run(sizeless("", ""));
        ASSERT_TRUE(run.waitForScreen("This one is 80 x 24."));
        run.signal(SIGTERM);
        expectOrderlyEnd(run.finish(), kKeyboardEnded, SIGTERM, 0, "same", run);
    }
}

}  // namespace

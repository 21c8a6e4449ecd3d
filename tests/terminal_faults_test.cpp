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
// whether the terminal's settings are as they were before the program.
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
#include <vector>

#include "platform/clock/system_clock.hpp"
#include "platform/terminal/terminal_front_end.hpp"
#include "platform/signals.hpp"
#include "program/driver.hpp"

namespace {

using daywell::calendar::DateParts;
using daywell::program::EndReason;
using namespace std::chrono_literals;

// 06-15-1998 10:00:00 UTC, the stand-in machine's time at start.
constexpr std::time_t kStart = 897'904'800;
constexpr long kTimeOfDay = 10 * 3600;
const std::string kBlockCursor = "\u2588";

// The machine's clock, kept in memory; writes are recorded.
class StandInMachine : public daywell::platform::MachineTime {
  public:
    timespec now() override { return now_; }
    int set(const timespec& time) override {
        now_ = time;
        ++writes;
        return 0;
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
[[noreturn]] void runChild(int reportFd, bool ignoreHangup) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    tzset();
    if (ignoreHangup) {
        std::signal(SIGHUP, SIG_IGN);
    }
    termios before{};
    tcgetattr(STDIN_FILENO, &before);
    if (!daywell::platform::installTerminationHandlers()) {
        _exit(3);
    }
    std::string reason;
    auto frontEnd = daywell::platform::openTerminalFrontEnd(reason);
    if (!frontEnd) {
        _exit(4);
    }
    StandInMachine machine;
    daywell::platform::SystemClock clock(machine);
    CountingSpeaker speaker(frontEnd->speaker());
    const daywell::devices::Devices devices{frontEnd->display(), frontEnd->keyboard(), speaker,
                                             clock};
    const auto end = daywell::program::runProgram(devices);
    frontEnd.reset();
    termios after{};
    const char* settings = tcgetattr(STDIN_FILENO, &after) != 0 ? "gone"
                           : sameSettings(before, after)        ? "same"
                                                                : "changed";
    const DateParts today = daywell::platform::localDateAt(machine.now_.tv_sec);
    char report[256];
    const int length = std::snprintf(
        report, sizeof report, "%d %d %04d-%02d-%02d %ld %d %s %d\n",
        static_cast<int>(end.reason), daywell::platform::terminationSignal(), today.year,
        today.month, today.day, static_cast<long>(machine.now_.tv_sec % 86400), machine.writes,
        settings, speaker.beeps);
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

// The child on a new 80 x 30 pseudo-terminal, and this side of it.
class PtyRun {
  public:
    explicit PtyRun(const std::string& typedAhead = "", bool ignoreHangup = false) {
        winsize size{};
        size.ws_row = 30;
        size.ws_col = 80;
        int slave = -1;
        if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return;
        }
        type(typedAhead);
        int report[2];
        if (pipe(report) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(master_);
            close(report[0]);
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, STDIN_FILENO);
            dup2(slave, STDOUT_FILENO);
            close(slave);
            runChild(report[1], ignoreHangup);
        }
        close(slave);
        close(report[1]);
        report_ = report[0];
    }
    ~PtyRun() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        closeTerminal();
        if (report_ >= 0) {
            close(report_);
        }
    }
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    void type(const std::string& keys) {
        for (std::size_t at = 0; at < keys.size();) {
            const ssize_t written = write(master_, keys.data() + at, keys.size() - at);
            if (written <= 0) {
                ADD_FAILURE() << "typing failed";
                return;
            }
            at += static_cast<std::size_t>(written);
        }
    }

    // Reads what the terminal shows until `text` appears after what earlier
    // waits found; false after 20 seconds.
    bool waitFor(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (output_.find(text, searchFrom_) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || !readOutput(100)) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ADD_FAILURE() << "the terminal never showed \"" << text << "\"";
                    return false;
                }
            }
        }
        searchFrom_ = output_.find(text, searchFrom_) + text.size();
        return true;
    }

    bool showed(const std::string& text) const { return output_.find(text) != std::string::npos; }

    void signal(int number) const { kill(pid_, number); }

    // The terminal closes: its other side is gone.
    void closeTerminal() {
        if (master_ >= 0) {
            close(master_);
            master_ = -1;
        }
    }

    // Waits up to 10 seconds for the child to end (reading the terminal
    // meanwhile), and gives its report.
    Report finish() {
        Report report;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                reaped_ = true;
                break;
            }
            if (master_ < 0 || !readOutput(20)) {
                std::this_thread::sleep_for(20ms);
            }
        }
        if (!reaped_) {
            return report;  // still running: it hung or spins
        }
        while (readOutput(0)) {  // what it showed last
        }
        report.ended = true;
        report.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::string text;
        char bytes[256];
        ssize_t got = 0;
        while ((got = read(report_, bytes, sizeof bytes)) > 0) {
            text.append(bytes, static_cast<std::size_t>(got));
        }
        std::istringstream fields(text);
        fields >> report.reason >> report.signal >> report.date >> report.timeOfDay >>
            report.writes >> report.settings >> report.beeps;
        return report;
    }

  private:
    // Reads what is there within `ms` milliseconds; false when nothing came.
    bool readOutput(int ms) {
        if (master_ < 0) {
            return false;
        }
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, ms) <= 0) {
            return false;
        }
        char bytes[4096];
        const ssize_t got = read(master_, bytes, sizeof bytes);
        if (got <= 0) {
            return false;
        }
        output_.append(bytes, static_cast<std::size_t>(got));
        return true;
    }

    int master_ = -1;
    int report_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string output_;
    std::size_t searchFrom_ = 0;
};

constexpr int kKeyboardEnded = static_cast<int>(EndReason::keyboardEnded);
constexpr int kUserLeft = static_cast<int>(EndReason::userLeft);

// The checks every orderly end shares: the program ended by itself, put the
// clock back to the date it had at start with its time of day, and left the
// terminal as it was (when it is still there).
void expectOrderlyEnd(const Report& report, int reason, int signal, int writes,
                      const std::string& settings) {
    ASSERT_TRUE(report.ended) << "the program did not end";
    EXPECT_EQ(report.exitStatus, 0) << "the child failed before its report";
    EXPECT_EQ(report.reason, reason);
    EXPECT_EQ(report.signal, signal);
    EXPECT_EQ(report.date, "1998-06-15");
    EXPECT_EQ(report.timeOfDay, kTimeOfDay);
    EXPECT_EQ(report.writes, writes);
    EXPECT_EQ(report.settings, settings);
}

// The terminal closes while the program waits in the sobriety date, after a
// correction: the hang-up ends it in the orderly way; with the hang-up
// ignored (as under nohup) the end of the input does, without a busy loop.
TEST(TerminalFaults, TheTerminalClosingUnderTheProgram) {
    for (const bool ignoreHangup : {false, true}) {
        SCOPED_TRACE(ignoreHangup ? "hang-up ignored" : "hang-up");
        PtyRun run("n12-31-1999y03-2", ignoreHangup);
        ASSERT_TRUE(run.waitFor("Sobriety"));
        ASSERT_TRUE(run.waitFor("2" + kBlockCursor));
        run.closeTerminal();
        expectOrderlyEnd(run.finish(), kKeyboardEnded, ignoreHangup ? 0 : SIGHUP, 2, "gone");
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
         {"today's", "today's", "-" + kBlockCursor, "1" + kBlockCursor}},
        {"in the beep of a rejected date",
         "n12-31-1999y02-30-1991y03-20-1991q",
         {"Sobriety", "\a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyRun run(c.typed);
        for (const std::string& text : c.shownFirst) {
            ASSERT_TRUE(run.waitFor(text));
        }
        run.signal(SIGTERM);
        const Report report = run.finish();
        expectOrderlyEnd(report, kKeyboardEnded, SIGTERM, 2, "same");
        EXPECT_FALSE(run.showed("CONGRATULATIONS!"));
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
    PtyRun run(typed + "y03-20-1991q");
    const Report report = run.finish();
    expectOrderlyEnd(report, kUserLeft, 0, 0, "same");
    EXPECT_TRUE(run.showed("2,645"));
    EXPECT_EQ(report.beeps, 0);
}

}  // namespace

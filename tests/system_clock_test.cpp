// The machine's clock, through a stand-in for the realtime clock whose time
// runs: the date read in local time, a correction kept as a whole number of
// days from the true time, and the machine's clock written with the true time
// of day and put back at the true time, across midnight and daylight-saving
// changes.
#include "services/clock/system_clock.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "program/driver.hpp"
#include "services/signals.hpp"
#include "testing/memory_devices.hpp"

namespace {

using daywell::calendar::DateParts;
using daywell::services::MachineTime;
using daywell::services::OffsetClock;
using daywell::services::SystemClock;
using namespace std::chrono;

// Stands in for the realtime clock: true time runs only when the test lets it
// pass, and a write moves the clock away from it, as a write moves the
// machine's clock away from the true time. Records every write.
class StandInTime : public MachineTime {
  public:
    timespec now() override {
        timespec shown = time;
        shown.tv_sec += shift;
        return shown;
    }
    daywell::services::Result<void> set(const timespec& to) override {
        if (refusal != 0) {
            return daywell::services::Failure{std::strerror(refusal)};
        }
        written.push_back(to);
        EXPECT_EQ(to.tv_nsec, time.tv_nsec) << "the clock was set off by a fraction of a second";
        shift = to.tv_sec - time.tv_sec;
        return {};
    }
    void pass(seconds s) { time.tv_sec += s.count(); }

    timespec time = {};     // the true time
    std::time_t shift = 0;  // how far the clock is from it, in seconds
    int refusal = 0;
    std::vector<timespec> written;
};

// A UTC instant, as the test's own oracle computes it.
timespec utc(year_month_day date, seconds timeOfDay, long nanoseconds = 0) {
    const auto since = sys_days{date} + timeOfDay;
    return timespec{static_cast<std::time_t>(since.time_since_epoch().count()), nanoseconds};
}

// Runs the tests in a time zone of their own, given as a POSIX rule so that
// no zone files are needed.
class ClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* zone = std::getenv("TZ")) {
            savedZone_ = zone;
        }
        useZone("UTC0");
    }
    void TearDown() override {
        if (savedZone_) {
            setenv("TZ", savedZone_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    static void useZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

    StandInTime machine;
    // Its local date, the source an OffsetClock counts from.
    daywell::services::MachineToday machineToday{machine};

  private:
    std::optional<std::string> savedZone_;
};

TEST_F(ClockTest, CorrectionKeptInsideTheProcessMovesOnWithTheMachinesDate) {
    struct Case {
        const char* name;
        year_month_day machineDate;
        DateParts corrected;
        DateParts nextDay;  // what the clock reads 24 hours later
    };
    const Case cases[] = {
        {"into a past year end", 2026y / June / 15d, {1999, 12, 31}, {2000, 1, 1}},
        {"onto a leap day", 2026y / March / 1d, {2024, 2, 28}, {2024, 2, 29}},
        {"over a leap day", 2026y / March / 1d, {2024, 2, 29}, {2024, 3, 1}},
        {"into the future", 2026y / June / 15d, {2099, 12, 30}, {2099, 12, 31}},
        {"today itself", 2026y / June / 15d, {2026, 6, 15}, {2026, 6, 16}},
    };
    for (const Case& c : cases) {
        machine.time = utc(c.machineDate, 23h + 59min);
        OffsetClock clock(machineToday);
        ASSERT_TRUE(clock.setDate(c.corrected)) << c.name;
        EXPECT_EQ(clock.readDate(), c.corrected) << c.name;
        EXPECT_EQ(clock.offsetDays(),
                  (sys_days{year{c.corrected.year} / c.corrected.month / c.corrected.day} -
                   sys_days{c.machineDate})
                      .count())
            << c.name;
        machine.time.tv_sec += 24 * 60 * 60;
        EXPECT_EQ(clock.readDate(), c.nextDay) << c.name;
        EXPECT_TRUE(machine.written.empty()) << c.name << ": the machine's clock was written";
    }
}

TEST_F(ClockTest, CorrectionMovesOnAtLocalMidnight) {
    useZone("AEST-10");                                         // ten hours ahead of UTC
    machine.time = utc(2026y / June / 15d, 13h + 59min + 59s);  // 23:59:59 local
    OffsetClock clock(machineToday);
    EXPECT_EQ(clock.readDate(), (DateParts{2026, 6, 15}));
    clock.setDate(DateParts{1998, 6, 15});
    machine.time.tv_sec += 1;  // midnight, local time
    EXPECT_EQ(clock.readDate(), (DateParts{1998, 6, 16}));
    clock.restoreDate();
    EXPECT_EQ(clock.readDate(), (DateParts{2026, 6, 16}));
    EXPECT_TRUE(machine.written.empty());
}

TEST_F(ClockTest, MachinesClockGetsTheDateAndKeepsItsTimeOfDay) {
    machine.time = utc(2026y / June / 15d, 10h + 30min + 15s, 250'000'000);
    SystemClock clock(machine);
    EXPECT_EQ(clock.readDate(), (DateParts{2026, 6, 15}));
    ASSERT_TRUE(clock.setDate(DateParts{1999, 12, 31}));
    ASSERT_EQ(machine.written.size(), 1U);
    const timespec expected = utc(1999y / December / 31d, 10h + 30min + 15s, 250'000'000);
    EXPECT_EQ(machine.written[0].tv_sec, expected.tv_sec);
    EXPECT_EQ(machine.written[0].tv_nsec, expected.tv_nsec);
    EXPECT_EQ(clock.readDate(), (DateParts{1999, 12, 31}));

    // At the end the saved date goes back, at the time of day it is then.
    machine.time.tv_sec += 2 * 60 * 60;
    clock.restoreDate();
    ASSERT_EQ(machine.written.size(), 2U);
    EXPECT_EQ(machine.written[1].tv_sec, utc(2026y / June / 15d, 12h + 30min + 15s).tv_sec);
    EXPECT_TRUE(clock.restored());
}

TEST_F(ClockTest, TimeOfDayIsKeptInLocalTimeAcrossDaylightSavingTime) {
    useZone("CET-1CEST,M3.5.0,M10.5.0/3");
    machine.time = utc(2026y / July / 1d, 8h + 30min);  // 10:30 summer time
    SystemClock clock(machine);
    ASSERT_TRUE(clock.setDate(DateParts{2026, 1, 15}));
    ASSERT_EQ(machine.written.size(), 1U);
    EXPECT_EQ(machine.written[0].tv_sec, utc(2026y / January / 15d, 9h + 30min).tv_sec)
        << "10:30 winter time";
}

TEST_F(ClockTest, RefusedWriteLeavesTheClockAsItWas) {
    machine.time = utc(2026y / June / 15d, 10h);
    machine.refusal = EPERM;
    SystemClock clock(machine);
    EXPECT_FALSE(clock.setDate(DateParts{1999, 12, 31}));
    EXPECT_EQ(clock.readDate(), (DateParts{2026, 6, 15}));
    // Nothing was corrected, so there is nothing to put back.
    clock.restoreDate();
    EXPECT_TRUE(clock.restored());
    EXPECT_TRUE(machine.written.empty());
}

TEST_F(ClockTest, RefusedWriteBackIsReportedWithTheTrueDate) {
    machine.time = utc(2026y / June / 15d, 23h + 59min);
    SystemClock clock(machine);
    ASSERT_TRUE(clock.setDate(DateParts{1999, 12, 31}));
    ASSERT_TRUE(clock.setDate(DateParts{2001, 1, 1}));
    machine.pass(2min);
    machine.refusal = EPERM;
    clock.restoreDate();
    ASSERT_FALSE(clock.restored());
    EXPECT_EQ(clock.restored().error(), std::strerror(EPERM));
    EXPECT_EQ(clock.restoreTarget(), (DateParts{2026, 6, 16}));
    EXPECT_EQ(machine.written.size(), 2U);
}

// Whole runs with the time running: a correction, some time, the end. The
// in-process clock reads the corrected date moving on with the true time and
// drops the correction at the end; the machine's clock gets the true time of
// day on the corrected date, and at the end it is exactly at the true time
// again, with one write.
struct RunCase {
    const char* name;
    const char* zone;
    timespec start;           // the true time at the correction
    DateParts corrected;      // the date typed
    seconds elapsed;          // until the end
    DateParts correctedThen;  // what the corrected clock reads at the end
    DateParts trueThen;       // the true date at the end
};

const RunCase kRuns[] = {
    {"across midnight",
     "UTC0",
     utc(2026y / December / 22d, 23h + 59min + 56s),
     {1999, 12, 31},
     6s,
     {2000, 1, 1},
     {2026, 12, 23}},
    {"onto a leap day at midnight",
     "UTC0",
     utc(2026y / March / 1d, 23h + 59min + 59s, 500'000'000),
     {2024, 2, 28},
     2s,
     {2024, 2, 29},
     {2026, 3, 2}},
    // 01:59:58 EST; the clocks spring forward at 02:00 and the run ends at
    // 04:00:02 EDT, while the January date reads 03:00:02 EST.
    {"across the spring change",
     "America/New_York",
     utc(2026y / March / 8d, 6h + 59min + 58s),
     {2026, 1, 15},
     1h + 4s,
     {2026, 1, 15},
     {2026, 3, 8}},
    // 01:30 EDT; the clocks fall back at 02:00, and the run ends at the
    // second 01:30, EST, while the July date reads 02:30 EDT.
    {"across the autumn change",
     "America/New_York",
     utc(2026y / November / 1d, 5h + 30min),
     {2026, 7, 4},
     1h,
     {2026, 7, 4},
     {2026, 11, 1}},
    // 23:30 EST to a summer date: a whole number of 24-hour days would land at
    // 00:30 EDT on the day after.
    {"from a winter night to a summer date",
     "America/New_York",
     utc(2026y / January / 16d, 4h + 30min),
     {2026, 7, 1},
     20min,
     {2026, 7, 1},
     {2026, 1, 15}},
    // 23:50 EDT to a winter date, ending 00:10 on the next day.
    {"from a summer night to a winter date past midnight",
     "America/New_York",
     utc(2026y / July / 2d, 3h + 50min),
     {2026, 1, 15},
     20min,
     {2026, 1, 16},
     {2026, 7, 2}},
};

// The local time of day at `time`, from the C library.
seconds localTimeOfDay(const timespec& time) {
    std::tm local = {};
    localtime_r(&time.tv_sec, &local);
    return hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
}

TEST_F(ClockTest, InProcessCorrectionRunsWithTheTrueTime) {
    for (const RunCase& run : kRuns) {
        useZone(run.zone);
        machine.time = run.start;
        OffsetClock clock(machineToday);
        ASSERT_TRUE(clock.setDate(run.corrected)) << run.name;
        EXPECT_EQ(clock.readDate(), run.corrected) << run.name;
        machine.pass(run.elapsed);
        EXPECT_EQ(clock.readDate(), run.correctedThen) << run.name;
        clock.restoreDate();
        EXPECT_EQ(clock.readDate(), run.trueThen) << run.name;
        EXPECT_TRUE(machine.written.empty()) << run.name;
    }
}

TEST_F(ClockTest, MachinesClockEndsAtTheTrueTime) {
    for (const RunCase& run : kRuns) {
        useZone(run.zone);
        machine = StandInTime{};
        machine.time = run.start;
        SystemClock clock(machine);
        ASSERT_TRUE(clock.setDate(run.corrected)) << run.name;
        ASSERT_EQ(machine.written.size(), 1U) << run.name;
        EXPECT_EQ(localTimeOfDay(machine.written[0]), localTimeOfDay(run.start))
            << run.name << ": the time of day changed";
        EXPECT_EQ(clock.readDate(), run.corrected) << run.name;
        machine.pass(run.elapsed);
        EXPECT_EQ(clock.readDate(), run.correctedThen) << run.name;
        clock.restoreDate();
        EXPECT_EQ(machine.shift, 0) << run.name << ": the clock is left off the true time";
        EXPECT_EQ(machine.written.size(), 2U) << run.name;
        EXPECT_TRUE(clock.restored()) << run.name;
        EXPECT_EQ(clock.restoreTarget(), run.trueThen) << run.name;
        EXPECT_EQ(clock.readDate(), run.trueThen) << run.name;
        // Undone once: a second end writes nothing.
        clock.restoreDate();
        EXPECT_EQ(machine.written.size(), 2U) << run.name;
    }
}

TEST_F(ClockTest, SeveralCorrectionsAreUndoneByOneWrite) {
    useZone("America/New_York");
    machine.time = utc(2026y / March / 7d, 23h, 123'456'789);  // 18:00 EST
    SystemClock clock(machine);
    const DateParts corrections[] = {{2026, 7, 4}, {1999, 12, 31}, {2026, 3, 7}, {2080, 2, 29}};
    for (const DateParts& date : corrections) {
        ASSERT_TRUE(clock.setDate(date));
        EXPECT_EQ(clock.readDate(), date);
        EXPECT_EQ(localTimeOfDay(machine.written.back()), localTimeOfDay(machine.time));
        machine.pass(3h);  // the third and fourth come after the spring change
    }
    machine.pass(6h);
    clock.restoreDate();
    EXPECT_EQ(machine.shift, 0);
    EXPECT_EQ(machine.written.size(), std::size(corrections) + 1);
    EXPECT_EQ(clock.readDate(), (DateParts{2026, 3, 8}));
}

// Every way out of the program undoes the machine's clock once: a terminating
// signal arriving while the program waits for a key, after a correction and an
// hour of running time. Each signal goes to a child process of its own, since
// the handlers and the signal caught are the process's.
namespace orderly_end {

using daywell::devices::kEndOfInput;

// The signals whose default action ends a process, found by letting each one
// act on a child; SIGKILL cannot be caught, and the signals of a fault in the
// program itself keep their default action.
std::vector<int> signalsThatEndAProcess() {
    std::vector<int> found;
    for (int signal = 1; signal <= SIGRTMAX; ++signal) {
        if (signal == SIGKILL || signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE ||
            signal == SIGILL || signal == SIGTRAP || signal == SIGSYS || signal == SIGABRT) {
            continue;
        }
        if (signal > SIGSYS && signal < SIGRTMIN) {
            continue;  // kept by the C library for itself
        }
        const pid_t child = fork();
        if (child == 0) {
            std::signal(signal, SIG_DFL);
            sigset_t all;
            sigfillset(&all);
            sigprocmask(SIG_UNBLOCK, &all, nullptr);
            raise(signal);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, WUNTRACED);
        if (WIFSTOPPED(status)) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            continue;
        }
        if (WIFSIGNALED(status) && WTERMSIG(status) == signal) {
            found.push_back(signal);
        }
    }
    return found;
}

// Types a correction, then at the next wait lets an hour pass, sends the
// process `signal` and waits for the termination pipe as a front end does.
class SignalledKeyboard : public daywell::devices::Keyboard {
  public:
    SignalledKeyboard(StandInTime& machine, int signal) : machine_(machine), signal_(signal) {}

    int readKey() override {
        if (next_ < typed_.size()) {
            return typed_[next_++];
        }
        if (!signalled_) {
            signalled_ = true;
            machine_.pass(1h);
            kill(getpid(), signal_);
        }
        pollfd fd = {daywell::services::terminationFd(), POLLIN, 0};
        return poll(&fd, 1, 5000) == 1 ? kEndOfInput : 'x';
    }

  private:
    StandInTime& machine_;
    int signal_;
    std::string typed_ = "n12-31-1999";
    std::size_t next_ = 0;
    bool signalled_ = false;
};

// What went wrong in a child, one bit each.
enum Fault {
    kNotInstalled = 1,
    kClockNotBack = 2,
    kWrites = 4,
    kDisplayKept = 8,
    kSignalNotSeen = 16,
    kIgnoredSignalCaught = 32,
};

int runToTheSignal(int signal) {
    if (!daywell::services::installTerminationHandlers()) {
        return kNotInstalled;
    }
    StandInTime machine;
    machine.time = utc(2026y / December / 22d, 23h + 30min);
    SystemClock clock(machine);
    daywell::testing::MemoryDisplay display;
    SignalledKeyboard keyboard(machine, signal);
    daywell::testing::RecordingSpeaker speaker;
    daywell::program::runProgram({display, keyboard, speaker, clock});
    int faults = 0;
    faults |= machine.shift == 0 ? 0 : kClockNotBack;
    faults |= machine.written.size() == 2 ? 0 : kWrites;
    faults |= display.givenBack == 1 && !display.inMode ? 0 : kDisplayKept;
    faults |= daywell::services::terminationSignal() == signal ? 0 : kSignalNotSeen;
    return faults;
}

int ignoredAtStart(int signal) {
    std::signal(signal, SIG_IGN);
    if (!daywell::services::installTerminationHandlers()) {
        return kNotInstalled;
    }
    kill(getpid(), signal);
    struct sigaction now = {};
    sigaction(signal, nullptr, &now);
    return daywell::services::terminationSignal() == 0 && now.sa_handler == SIG_IGN
               ? 0
               : kIgnoredSignalCaught;
}

// Runs `body` in a child; its faults, or the signal that killed it.
std::string inChild(int (*body)(int), int signal) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(body(signal));
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        return std::string("killed by ") + strsignal(WTERMSIG(status));
    }
    const int faults = WEXITSTATUS(status);
    std::string said;
    const std::pair<int, const char*> names[] = {
        {kNotInstalled, "no handlers"},
        {kClockNotBack, "clock not at the true time"},
        {kWrites, "not one correction and one write-back"},
        {kDisplayKept, "display not given back once"},
        {kSignalNotSeen, "signal not recorded"},
        {kIgnoredSignalCaught, "an ignored signal was caught"},
    };
    for (const auto& [bit, name] : names) {
        if ((faults & bit) != 0) {
            said += std::string(said.empty() ? "" : ", ") + name;
        }
    }
    return said;
}

TEST(OrderlyEnd, EveryTerminatingSignalUndoesTheClockAndGivesTheDisplayBack) {
    const std::vector<int> signals = signalsThatEndAProcess();
    // The ones people send by hand are among them, whatever the platform.
    for (const int expected :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM}) {
        EXPECT_NE(std::find(signals.begin(), signals.end(), expected), signals.end())
            << strsignal(expected);
    }
    for (const int signal : signals) {
        EXPECT_EQ(inChild(runToTheSignal, signal), "")
            << "signal " << signal << " (" << strsignal(signal) << ")";
    }
}

TEST(OrderlyEnd, SignalIgnoredAtStartStaysIgnored) {
    for (const int signal : signalsThatEndAProcess()) {
        EXPECT_EQ(inChild(ignoredAtStart, signal), "")
            << "signal " << signal << " (" << strsignal(signal) << ")";
    }
}

// The window destroyed or its connection lost ends the keyboard: the same end,
// with one write-back.
TEST(OrderlyEnd, KeyboardEndingAfterACorrectionPutsTheClockBackOnce) {
    StandInTime machine;
    machine.time = utc(2026y / December / 22d, 23h + 59min + 58s);
    SystemClock clock(machine);
    daywell::testing::MemoryDisplay display;
    daywell::testing::ScriptedKeyboard keyboard("n12-31-1999y03-2");
    daywell::testing::RecordingSpeaker speaker;
    machine.pass(5s);
    const auto end = daywell::program::runProgram({display, keyboard, speaker, clock});
    EXPECT_EQ(end.reason, daywell::program::EndReason::keyboardEnded);
    EXPECT_EQ(machine.shift, 0);
    EXPECT_EQ(machine.written.size(), 2U);
    EXPECT_EQ(display.givenBack, 1);
}

}  // namespace orderly_end

}  // namespace

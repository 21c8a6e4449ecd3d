// The machine's clock, through a stand-in for the realtime clock: the date read
// in local time, a correction kept as an offset in days, and the machine's
// clock written with only its date changed.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/system_clock.hpp"

namespace {

using daywell::calendar::DateParts;
using daywell::platform::MachineTime;
using daywell::platform::OffsetClock;
using daywell::platform::SystemClock;
using namespace std::chrono;

// Stands in for the realtime clock: holds a time, records every write.
class StandInTime : public MachineTime {
  public:
    timespec now() override { return time; }
    int set(const timespec& to) override {
        if (refusal != 0) {
            return refusal;
        }
        written.push_back(to);
        time = to;
        return 0;
    }

    timespec time = {};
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
        OffsetClock clock(machine);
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
    OffsetClock clock(machine);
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
    EXPECT_FALSE(clock.restoreFailed());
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
    EXPECT_FALSE(clock.restoreFailed());
    EXPECT_TRUE(machine.written.empty());
}

TEST_F(ClockTest, RefusedWriteBackIsReportedWithTheDateBeforeTheFirstCorrection) {
    machine.time = utc(2026y / June / 15d, 10h);
    SystemClock clock(machine);
    ASSERT_TRUE(clock.setDate(DateParts{1999, 12, 31}));
    ASSERT_TRUE(clock.setDate(DateParts{2001, 1, 1}));
    machine.refusal = EPERM;
    clock.restoreDate();
    EXPECT_TRUE(clock.restoreFailed());
    EXPECT_EQ(clock.restoreError(), EPERM);
    EXPECT_EQ(clock.restoreTarget(), (DateParts{2026, 6, 15}));
    EXPECT_EQ(machine.written.size(), 2U);
}

}  // namespace

// The machine's clock: today's local date, and the two ways a corrected date is
// kept. Either way a correction is a whole number of days from the true time,
// so it moves on at midnight as a clock would. By default it stays inside the
// process, an OffsetClock (offset_clock.hpp) over the machine's local date,
// and the machine is not touched. With --set-system-clock it is written to the machine's clock:
// the true time of day on the corrected date. The clock then remembers the
// shift it made, so that at the end it takes exactly that shift off the time it
// reads then: the machine's clock is left where it would be had it never been
// touched, however long the run, across midnight and daylight-saving changes.
// Every write goes through MachineTime, so that tests put a stand-in there and
// never write the real clock.
#pragma once

#include <ctime>
#include <optional>

#include "devices/devices.hpp"
#include "services/clock/local_date.hpp"
#include "services/clock/offset_clock.hpp"
#include "services/result.hpp"

namespace daywell::services {

// The machine's realtime clock, as seconds and nanoseconds since the epoch.
class MachineTime {
  public:
    virtual ~MachineTime() = default;
    virtual timespec now() = 0;
    // Sets the realtime clock to `time`; the system's words for a refusal
    // ("Operation not permitted").
    virtual Result<void> set(const timespec& time) = 0;
};

// The real one: clock_gettime and clock_settime on CLOCK_REALTIME.
MachineTime& machineRealtime();

// The moment on the local date `date` with the local time of day that `time`
// has, nanoseconds kept. Nothing when the date cannot be represented.
std::optional<timespec> sameTimeOfDayOn(const timespec& time, const calendar::DateParts& date);

// The machine's local date, for an OffsetClock: corrections kept inside the
// process, which is the default.
class MachineToday : public TodaySource {
  public:
    explicit MachineToday(MachineTime& machine) : machine_(machine) {}
    calendar::DateParts today() override;

  private:
    MachineTime& machine_;
};

// Corrections written to the machine's clock: the true time of day on the
// corrected date. At the end the machine's clock is set to the time it reads
// then less the shift the corrections made: the true time.
class SystemClock : public devices::Clock {
  public:
    explicit SystemClock(MachineTime& machine) : machine_(machine) {}

    calendar::DateParts readDate() override;
    // False, with the clock unchanged, when the machine refuses.
    bool setDate(const calendar::DateParts& date) override;
    // One write at most, whatever the number of corrections.
    void restoreDate() override;

    // A failure when putting the true time back at the end was refused (it
    // says why), and the true date it was. Worked while nothing was refused.
    const Result<void>& restored() const { return restored_; }
    const calendar::DateParts& restoreTarget() const { return restoreTarget_; }

  private:
    MachineTime& machine_;
    bool corrected_ = false;
    // How far the machine's clock is ahead of the true time, in seconds: the
    // days of the correction in the local calendar, give or take a
    // daylight-saving change between the two dates.
    std::time_t shiftSeconds_ = 0;
    Result<void> restored_;
    calendar::DateParts restoreTarget_;
};

// Whether this process may set the machine's clock: CAP_SYS_TIME in its
// effective capabilities. Only reads them; nothing is written.
bool clockPrivilegeHeld();

}  // namespace daywell::services

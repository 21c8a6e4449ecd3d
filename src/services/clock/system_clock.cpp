/*
 * Moves the machine's clock to a corrected date and back, through MachineTime. setDate and
 * restoreDate share shiftSeconds_: each subtracts it from the time read to regain the true time,
 * then writes once. The shift changes only after a write succeeds, so after a refusal it still
 * matches the clock.
 */
#include "services/clock/system_clock.hpp"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace daywell::services {

namespace {

class RealtimeClock : public MachineTime {
  public:
    timespec now() override {
        timespec time = {};
        clock_gettime(CLOCK_REALTIME, &time);
        return time;
    }
    Result<void> set(const timespec& time) override {
        if (clock_settime(CLOCK_REALTIME, &time) != 0) {
            return Failure{std::strerror(errno)};
        }
        return {};
    }
};

}  // namespace

MachineTime& machineRealtime() {
    static RealtimeClock clock;
    return clock;
}

std::optional<timespec> sameTimeOfDayOn(const timespec& time, const calendar::DateParts& date) {
    std::tm local = {};
    localtime_r(&time.tv_sec, &local);
    local.tm_year = date.year - 1900;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    local.tm_isdst = -1;  // whatever daylight saving time says on that date
    const std::time_t moved = std::mktime(&local);
    if (moved == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return timespec{moved, time.tv_nsec};
}

calendar::DateParts MachineToday::today() {
    return localDateAt(machine_.now().tv_sec);
}

calendar::DateParts SystemClock::readDate() {
    return localDateAt(machine_.now().tv_sec);
}

bool SystemClock::setDate(const calendar::DateParts& date) {
    timespec truth = machine_.now();
    truth.tv_sec -= shiftSeconds_;
    // The true time of day, nanoseconds kept, on the corrected date: the shift
    // is a whole number of local days.
    const auto target = sameTimeOfDayOn(truth, date);
    if (!target || !machine_.set(*target)) {
        return false;
    }
    // Three days on at the same hour gives 259200, or 255600 when local clocks go forward an hour
    // in between.
    shiftSeconds_ = target->tv_sec - truth.tv_sec;
    corrected_ = true;
    return true;
}

void SystemClock::restoreDate() {
    if (!corrected_) {
        return;
    }
    // Cleared before the write, so a second call returns at once even when this write is refused.
    corrected_ = false;
    timespec truth = machine_.now();
    truth.tv_sec -= shiftSeconds_;
    restoreTarget_ = localDateAt(truth.tv_sec);
    restored_ = machine_.set(truth);
    if (restored_) {
        shiftSeconds_ = 0;
    }
}

bool clockPrivilegeHeld() {
    __user_cap_header_struct header = {};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;  // this process
    // Version 3 splits the capability bits over two 32-bit words, and the kernel fills both; a
    // single struct would be overrun.
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    // CAP_SYS_TIME is 25, which gives word 0 and bit 25.
    const unsigned word = CAP_SYS_TIME / 32;
    const unsigned bit = 1U << (CAP_SYS_TIME % 32);
    return (data[word].effective & bit) != 0;
}

}  // namespace daywell::services

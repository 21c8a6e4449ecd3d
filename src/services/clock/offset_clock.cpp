/*
 * Dates become day numbers, so one added offset crosses month and year ends.
 */
#include "services/clock/offset_clock.hpp"

#include "calendar/day_numbers.hpp"

namespace daywell::services {

calendar::DateParts OffsetClock::readDate() {
    return calendar::dateOfDayNumber(calendar::dayNumber(source_.today()) + offsetDays_);
}

bool OffsetClock::setDate(const calendar::DateParts& date) {
    // Counted from the source, not from readDate, so a second correction replaces the first.
    offsetDays_ = calendar::dayNumber(date) - calendar::dayNumber(source_.today());
    return true;
}

void OffsetClock::restoreDate() {
    offsetDays_ = 0;
}

}  // namespace daywell::services

// The machine's local date.
#pragma once

#include <ctime>

#include "calendar/dates.hpp"

namespace daywell::services {

// The local date at `time` (seconds since the epoch), in the local time zone.
calendar::DateParts localDateAt(std::time_t time);

// Today's date in the local time zone, from the machine's clock.
calendar::DateParts localToday();

}  // namespace daywell::services

// The machine's local date.
#pragma once

#include <ctime>

#include "platform/devices.hpp"

namespace daywell::platform {

// The local date at `time` (seconds since the epoch), in the local time zone.
CalendarDate localDateAt(std::time_t time);

// Today's date in the local time zone, from the machine's clock.
CalendarDate localToday();

}  // namespace daywell::platform

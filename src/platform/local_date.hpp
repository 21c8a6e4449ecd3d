// The machine's local date.
#pragma once

#include "platform/devices.hpp"

namespace daywell::platform {

// Today's date in the local time zone, from the machine's clock.
CalendarDate localToday();

}  // namespace daywell::platform

// The machine's local date.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

#include "calendar/dates.hpp"

namespace daywell::services {

// The local date at `time` (seconds since the epoch), in the local time zone.
calendar::DateParts localDateAt(std::time_t time);

// The local time zone's offset from UTC at `time`, in seconds (east
// positive), read straight from the zone's file where that is plain
// (local_date.cpp says when); nothing where the C library must work it out.
std::optional<std::int64_t> zoneOffsetAt(std::time_t time);

// Today's date in the local time zone, from the machine's clock.
calendar::DateParts localToday();

}  // namespace daywell::services

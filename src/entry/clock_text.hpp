// The clock's text rules: today's date as text, and a typed correction read.
//
// Today's date as the title screen shows it, and the date a typed correction
// names for the clock.
#pragma once

#include <optional>
#include <string_view>

#include "calendar/date_text.hpp"
#include "calendar/dates.hpp"
#include "devices/devices.hpp"

namespace daywell::entry {

// The clock's date, as calendar::formatDate writes it ("mm-dd-yyyy").
calendar::DateText readDate(devices::Clock& clock);

// The date a text sets on the clock, or nothing when the clock refuses it:
// a run of digits for the month starting at the first character, one "-" or
// "/", the day's digits, one "-" or "/", the year's digits (anything after them
// ignored). Month and day below 256; a year below 256 has 1900 added. The date
// must then be real, with a year from 1980 to 2099.
std::optional<calendar::DateParts> clockDateFromText(std::string_view text);

// The date a text names by the same rules before it is checked: nothing when
// the text holds no date at all (no month, day or year digits where the rules
// want them, or a month or day from 256 on). clockDateFromText is this date
// when it is one the clock may hold (calendar::isClockDate).
std::optional<calendar::DateParts> readClockText(std::string_view text);

}  // namespace daywell::entry

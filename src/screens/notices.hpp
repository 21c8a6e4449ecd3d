// The notices: why the program refused a date, in the words it says it in.
//
// Each is the one sentence the screen record keeps for a display that reads
// the screen out (devices::ScreenRecord::notice), "<the date> cannot be used:
// <why>.". The driver decides what it refuses and why; these give the words.
#pragma once

#include <string>
#include <string_view>

#include "calendar/dates.hpp"

namespace daywell::screens {

// The clock's date `today`, which is no clock date (calendar::isClockDate):
// not a real date, or not from 1980 to 2099.
std::string todayRefusal(const calendar::DateParts& today);

// A typed correction of today's date that names no date at all by the clock's
// text rules (entry::readClockText).
std::string notADateRefusal(std::string_view typed);

// A typed correction of today's date that names `named`, which is no clock
// date.
std::string clockDateRefusal(std::string_view typed, const calendar::DateParts& named);

// A typed correction of today's date, a clock date, that the clock itself
// would not take.
std::string clockRefusal(std::string_view typed);

// Why a text names no date at all.
inline constexpr std::string_view kNotADate = "it is not a date";

// The one sentence of every refusal: "<date> cannot be used: <why>.".
std::string refusal(std::string_view date, std::string_view why);

// Why the sobriety date `typed` (read as `sobriety`) is refused with `today` by
// `fault`, the first of the pair's tests that failed (calendar::findDateFault;
// a sobriety date later in today's year, which computeElapsed finds negative,
// is refused as sobrietyAfterToday): "February 1991 has no day 30", "it is
// after today". The reason names the most basic fault, whichever test refused
// the pair: a text without a digit in each of its month, day and year names no
// date at all; one of another length is not a date text; then a month or day
// that does not exist comes before a year out of range or after today's.
// Precondition: fault is not none.
std::string sobrietyFault(calendar::DateFault fault, const calendar::DateParts& today,
                          const calendar::DateParts& sobriety, std::string_view typed);

// The notice of that refusal: refusal(typed, sobrietyFault(...)), or today's
// refusal when the fault is today's date's.
std::string sobrietyRefusal(calendar::DateFault fault, const calendar::DateParts& today,
                            const calendar::DateParts& sobriety, std::string_view typed);

}  // namespace daywell::screens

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

// The sobriety date `typed` (read as `sobriety`) refused with `today` by
// `fault`, the first of the pair's tests that failed (calendar::findDateFault;
// a sobriety date later in today's year, which computeElapsed finds negative,
// is refused as sobrietyAfterToday). A text without a digit in each of its
// month, day and year names no date at all, whichever test refused it.
// Precondition: fault is not none.
std::string sobrietyRefusal(calendar::DateFault fault, const calendar::DateParts& today,
                            const calendar::DateParts& sobriety, std::string_view typed);

}  // namespace daywell::screens

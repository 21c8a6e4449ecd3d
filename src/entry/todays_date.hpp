// Today's date: the clock's date shown for confirmation, the user's correction
// of it, and the record that lets the program put the clock back at its end.
#pragma once

#include <optional>
#include <string_view>

#include "calendar/dates.hpp"
#include "platform/devices.hpp"
#include "screen/graphics_text_screen.hpp"

namespace daywell::entry {

// What the program keeps of its corrections of the clock. Set by the first
// correction the clock accepts and kept for the whole run, so the date written
// back at the end is the one the clock held before the program touched it.
struct ClockCorrection {
    bool clockChanged = false;
    calendar::DateText savedClockDate;  // "mm-dd-yyyy", empty until clockChanged
};

// The clock's date as "mm-dd-yyyy" (month and day with a leading zero, the
// year in four digits).
calendar::DateText formatDate(const platform::CalendarDate& date);
calendar::DateText readDate(platform::Clock& clock);

// The date a text sets on the clock, or nothing when the clock refuses it:
// a run of digits for the month starting at the first character, one "-" or
// "/", the day's digits, one "-" or "/", the year's digits (anything after them
// ignored). Month and day below 256; a year below 256 has 1900 added. The date
// must then be real, with a year from 1980 to 2099.
std::optional<platform::CalendarDate> clockDateFromText(std::string_view text);

// Sets the clock from a text by the rules above; false when refused (by the
// rules or by the platform), and the clock is unchanged then.
bool setDate(platform::Clock& clock, std::string_view text);

enum class AnswerOutcome {
    confirmed,      // "Y" or "y": on to the sobriety date
    askAgain,       // anything else: the question again, after any correction
    keyboardEnded,  // the keyboard ended during the correction
};

// Judges the one-character answer; "N" or "n" first runs enterTodaysDate.
AnswerOutcome checkAnswer(std::string_view answer, screen::GraphicsTextScreen& screen,
                          const platform::Devices& devices, ClockCorrection& correction);

enum class EntryOutcome { dateSet, dateRefused, keyboardEnded };

// On the title screen: asks for today's date in the date's own box and writes
// it to the clock. A date the clock refuses sounds a beep and changes nothing.
EntryOutcome enterTodaysDate(screen::GraphicsTextScreen& screen, const platform::Devices& devices,
                             ClockCorrection& correction);

// Puts back the date the clock held before the first correction, if any.
void restoreClock(platform::Clock& clock, const ClockCorrection& correction);

}  // namespace daywell::entry

// Date texts: the reading and writing of the two forms a date is written in.
//  - MM-DD-YYYY, the ten characters of the clock's date on the title screen
//    and of the sobriety field: month in characters 1-2, day in 4-5, year in
//    7-10;
//  - YYYY-MM-DD (ISO 8601), which --print and --today take besides the first,
//    which --print's JSON and its messages write, and which the remembered
//    date's file holds.
// The clock's own reading of a typed correction (digit runs and separators) is
// the clock's rule, in entry/clock_text.hpp; it writes with formatDate.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/dates.hpp"

namespace daywell::calendar {

// A date as ten characters: month in characters 1-2, day in 4-5, year in 7-10.
// Characters 3 and 6 are never examined. The clock gives "mm-dd-yyyy"; a typed
// date may hold any of the field editor's characters in any position.
using DateText = std::string;

// The length of a date text, either form.
inline constexpr std::size_t kDateTextLength = 10;

// The characters a date text given in the MM-DD-YYYY form may hold, in any
// position: the digits, the separators "-", "/" and "\", and the letters the
// keyboard's question takes. They are those the sobriety field accepts, so
// that --print takes every text that could be typed there.
inline constexpr std::string_view kDateTextCharacters = "1234567890-/\\YyNn";

// The whole number a piece of text begins with: leading spaces, tabs and line
// feeds skipped, one optional "+" or "-", then the run of decimal digits. No
// digits give 0. Never fails; runs too long for an int saturate at +/-999,999,999
// (a date piece has at most four characters).
int leadingNumber(std::string_view piece);

// Splits a DateText: month from characters 1-2, day from 4-5, year from the last
// four characters. A shorter text gives shorter pieces (possibly empty, read as 0).
DateParts splitDate(std::string_view text);

// The date as "mm-dd-yyyy" (month and day with a leading zero, the year in
// four digits). Precondition: month and day 0 to 99, a year from 0 to 9999.
DateText formatDate(const DateParts& date);

// The date as "yyyy-mm-dd": the year, month and day as printf's "%04d-%02d-%02d"
// writes them (the month and day taken below 100). A year from 0 to 9999 gives
// ten characters; messages name a clock's year outside them all the same.
std::string isoDate(const DateParts& date);

// Whether a text is ten of kDateTextCharacters.
bool isDateText(std::string_view text);

// Whether a text has the ISO form: ten characters, "-" as the fifth and the
// eighth and digits everywhere else.
bool isIsoText(std::string_view text);

// The date an ISO text names: nothing when the text is not of the ISO form or
// not a real date from 1900 on.
std::optional<DateParts> readIsoDate(std::string_view text);

// The date readIsoDate reads from the text as one number, YYYYMMDD, found
// without making the date: such numbers order as their dates do, for a file
// of many dates checked one after the other. 0 when readIsoDate reads none.
int isoDateKey(std::string_view text);

// The three numbers a text given for a date holds, in either form, whether or
// not they make a real date: an ISO text's year, month and day; any other date
// text split as MM-DD-YYYY (splitDate). Nothing when it is neither form.
std::optional<DateParts> dateTextParts(std::string_view text);

// The date a text given for a date names, in either form: an ISO text as
// readIsoDate reads it; any other date text split as MM-DD-YYYY (splitDate).
// Nothing when it is neither, or not a real date from 1900 on.
std::optional<DateParts> readDateText(std::string_view text);

}  // namespace daywell::calendar

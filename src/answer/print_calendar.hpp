// `daywell --print --format=ics`: the milestones ahead as an iCalendar file
// that a calendar program imports, one all-day event per milestone.
//
// The events are the next ten anniversaries and the customary early marks and
// round totals of days up to the tenth (answer::milestonesAhead), each on the
// day the answer's other forms name it. An event's UID is made of the sobriety
// date and the milestone ("20050801-7-years@daywell"), so that a calendar that
// imports the file again, on another day, updates its events instead of adding
// copies. DTSTAMP is the start of today's date in UTC: the answer is a
// function of the two dates alone, so the same dates give the same file.
//
// The file is written as iCalendar asks: CRLF line ends, content lines folded
// at 75 octets, text values escaped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer/print_answer.hpp"

namespace daywell::answer {

// The anniversaries the file gives.
inline constexpr int kIcsAnniversaries = 10;

// The file for a good answer.
std::string icsForm(const PrintAnswer& answer);

// One file for every counter's good answer: each counter's events as icsForm
// gives them, in the order given. The unnamed counter's events are exactly
// icsForm's, UIDs and SUMMARYs alike, so that a calendar that imported its
// file updates the same events. A named counter's UIDs end with its name
// ("20050801-7-years-Alcohol@daywell"; each byte but ASCII letters, digits,
// '-' and '_' as ".XX"), so that they differ from every other counter's, and
// its SUMMARY and DESCRIPTION begin with it ("Alcohol: 7 years sober").
std::string allIcsForm(const std::vector<NamedAnswer>& answers);

// A TEXT value escaped: "\" as "\\", ";" as "\;", "," as "\,", a line feed as
// "\n"; the other controls of ASCII but the tab (never TEXT characters, a
// carriage return among them) are left out, and each byte that is not part of
// well-formed UTF-8 is written as U+FFFD.
std::string icsText(std::string_view text);

// A content line as written: folded into lines of at most 75 octets, each
// after the first begun by one space, never inside a UTF-8 sequence; each
// ended by CRLF.
std::string icsLine(std::string_view line);

}  // namespace daywell::answer

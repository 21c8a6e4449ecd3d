// What the line front end writes at each present: the screen read as plain
// lines from its record of what it drew (devices::ScreenRecord), and only the
// lines that changed since the last present. The reading is plain C++, so that
// any front end that reads the screen out can use it.
//
// A row reads as the characters of its cells from the first to the last that is
// not blank, as UTF-8 in a UTF-8 locale and as '?' for every character outside
// ASCII otherwise. The drawn frame, boxes and circle are not text and are
// never read. A field is open on the row of the record's input point when that
// is a field's; its cell, the field's cursor, reads as nothing, so that the
// row reads as what has been typed into the field so far.
//
// A present writes, in reading order (row 1 first), every row whose reading
// changed and is not empty; a field that Backspace emptied writes an empty
// line. A row whose text has gone, with no field open there, means the screen
// was cleared for a new one: that present writes every row that has text, the
// unchanged ones too, so that the new screen reads whole. Each line ends with a
// line feed. No control character is ever written.
#pragma once

#include <array>
#include <string>

#include "devices/devices.hpp"

namespace daywell::frontends {

struct RowReading {
    std::string text;    // the row's characters, blanks at both ends left out
    bool field = false;  // a field is open on the row
};

// Every row of the screen, row 1 first.
using ScreenReading = std::array<RowReading, devices::kTextRows>;

// Row `row` (1 to 30) of `record`.
RowReading readRow(const devices::ScreenRecord& record, int row, bool utf8);
// All the rows of `record`.
ScreenReading readScreen(const devices::ScreenRecord& record, bool utf8);

// The lines a present of a screen that reads `now` writes after a present of
// one that read `before` (nullptr for the first present).
std::string changedLines(const ScreenReading* before, const ScreenReading& now);

}  // namespace daywell::frontends

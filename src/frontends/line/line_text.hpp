// What the line front end writes at each present: the screen's text cells read
// as plain lines, and only the lines that changed since the last present.
//
// A row reads as the characters of its cells from the first to the last that is
// not blank, as UTF-8 in a UTF-8 locale and as '?' for every character outside
// ASCII otherwise. The drawn frame, boxes and circle are pixels, not cells, and
// are never read. The block cursor of an open field reads as nothing, so a
// field's row reads as what has been typed into it so far.
//
// A present writes, in reading order (row 1 first), every row whose reading
// changed and is not empty; a field that Backspace emptied writes an empty
// line. A row whose text has gone, with no field open there, means the screen
// was cleared for a new one: that present writes every row that has text, the
// unchanged ones too, so that the new screen reads whole. Each line ends with a
// line feed. No control character is ever written.
#pragma once

#include <string>

#include "devices/devices.hpp"

namespace daywell::frontends {

using ScreenCells = decltype(devices::ScreenImage::cells);

struct RowReading {
    std::string text;    // the row's characters, blanks at both ends left out
    bool field = false;  // the row holds the block cursor: a field is open there
};

// Row `row` (1 to 30) of `cells`.
RowReading readRow(const ScreenCells& cells, int row, bool utf8);

// The lines a present of `now` writes after a present of `before` (nullptr for
// the first present).
std::string changedLines(const ScreenCells* before, const ScreenCells& now, bool utf8);

}  // namespace daywell::frontends

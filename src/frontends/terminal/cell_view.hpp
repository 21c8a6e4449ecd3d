// How the screen shows on a terminal: one terminal cell per text cell, read
// from the screen's record of what it drew (devices::ScreenRecord), never from
// its pixels.
//
// A cell whose character has a glyph, written in a colour other than the
// background's, shows that character (code page 437 as its Unicode
// equivalent) in that colour; a letter c or r with a circle mark drawn around
// it shows as the sign it then reads as (the circle of the credit line makes
// "c" a copyright sign). Any other cell that lines cross shows, in the colour
// of the line drawn there last, the box-drawing character of the sides they
// cross: a line along the cell (left and right), an end (one side), a corner
// (two sides at right angles), a junction or a crossing; a line that crosses
// none of its sides but its middle shows as a line along or down the cell.
// Every other cell is blank.
#pragma once

#include <array>
#include <cstdint>

#include "devices/devices.hpp"

namespace daywell::frontends {

struct TerminalCell {
    char32_t character = U' ';
    std::uint32_t colour = 0;  // palette index of the character's ink (a whole word, so that
                               // a cell is eight bytes with no padding to copy around)

    friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

// The 80 x 30 cells row by row: cell (row r, column c), both 1-based, is
// [(r - 1) * 80 + (c - 1)].
using CellView = std::array<TerminalCell, devices::kTextColumns * devices::kTextRows>;

CellView cellView(const devices::ScreenRecord& record);

// The rows in `rows` (bit r - 1 for row r, as ScreenImage::changedRows) made
// afresh from the record, the other rows of `view` left as they are: where
// `view` holds the cells of an earlier record and `rows` covers every row
// whose cells changed since, `view` becomes cellView(record).
void updateCellRows(CellView& view, const devices::ScreenRecord& record, std::uint32_t rows);

inline const TerminalCell& cellAt(const CellView& view, int row, int column) {
    return view[(row - 1) * devices::kTextColumns + (column - 1)];
}

}  // namespace daywell::frontends

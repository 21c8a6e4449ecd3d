// How the picture shows on a terminal: one terminal cell per text cell.
//
// A cell that holds a character shows that character (code page 437 as its
// Unicode equivalent) in the colour its glyph's pixels have. A cell that holds
// only drawn lines shows the box-drawing character those pixels make there,
// worked out from where lines cross the cell's edges: a line along the cell
// (left and right edges), an end (one edge), a corner (two edges at right
// angles), a junction or a crossing. A letter c or r with a mark drawn around
// it, crossing none of the cell's edges, shows as the sign it then reads as
// (the circle mark of the credit line makes "c" a copyright sign).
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

CellView cellView(const devices::ScreenImage& image);

inline const TerminalCell& cellAt(const CellView& view, int row, int column) {
    return view[(row - 1) * devices::kTextColumns + (column - 1)];
}

}  // namespace daywell::frontends

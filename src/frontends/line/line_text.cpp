/*
 * Reads character cells into trimmed row strings and compares two screens row by row to decide
 * what to print. changedLines puts both through readRow and looks at every row before writing any,
 * because one emptied row changes the choice for all. No state is kept here: the caller supplies
 * the earlier cells.
 */
#include "frontends/line/line_text.hpp"

#include <array>

#include "devices/keys.hpp"
#include "surface/pc_font.hpp"

namespace daywell::frontends {

namespace {

constexpr int kRows = devices::kTextRows;

// What one cell reads as: nothing stands for a blank.
std::string cellReading(std::uint8_t code, bool utf8) {
    if (code == 0 || code == devices::kSpace || code == devices::kBlockCursor) {
        return " ";
    }
    if (code > devices::kSpace && code < devices::kDelete) {
        return std::string(1, static_cast<char>(code));
    }
    // Code page 437 has a picture for every code; none of them is a control
    // character in UTF-8.
    return utf8 ? font::utf8(code) : "?";
}

}  // namespace

RowReading readRow(const ScreenCells& cells, int row, bool utf8) {
    RowReading reading;
    // Row 1 starts at cell 0 and row 2 at kTextColumns; a row below 1 would wrap round in this
    // unsigned arithmetic.
    const std::size_t first = static_cast<std::size_t>(row - 1) * devices::kTextColumns;
    for (std::size_t at = first; at < first + devices::kTextColumns; ++at) {
        reading.field = reading.field || cells[at] == devices::kBlockCursor;
        reading.text += cellReading(cells[at], utf8);
    }
    const auto start = reading.text.find_first_not_of(' ');
    if (start == std::string::npos) {
        reading.text.clear();
    } else {
        reading.text = reading.text.substr(start, reading.text.find_last_not_of(' ') + 1 - start);
    }
    return reading;
}

std::string changedLines(const ScreenCells* before, const ScreenCells& now, bool utf8) {
    // Without a `before` these stay empty and fieldless, so each row with text counts as changed
    // and nothing as cleared.
    std::array<RowReading, kRows> was;
    std::array<RowReading, kRows> is;
    bool cleared = false;
    for (int row = 1; row <= kRows; ++row) {
        is[row - 1] = readRow(now, row, utf8);
        if (before != nullptr) {
            was[row - 1] = readRow(*before, row, utf8);
        }
        const RowReading& old = was[row - 1];
        const RowReading& current = is[row - 1];
        cleared = cleared || (!old.text.empty() && current.text.empty() && !current.field);
    }
    std::string lines;
    for (int row = 0; row < kRows; ++row) {
        const RowReading& old = was[row];
        const RowReading& current = is[row];
        // A field going from "A" to "" writes an empty line only if it was open in both screens; a
        // cursor newly placed over old text writes nothing.
        const bool written = cleared ? !current.text.empty()
                                     : current.text != old.text &&
                                           (!current.text.empty() || (current.field && old.field));
        if (written) {
            lines += current.text;
            lines += '\n';
        }
    }
    return lines;
}

}  // namespace daywell::frontends

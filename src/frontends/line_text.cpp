#include "frontends/line_text.hpp"

#include "devices/keys.hpp"
#include "surface/pc_font.hpp"

namespace daywell::frontends {

namespace {

// What one cell reads as: nothing stands for a blank.
std::string cellReading(std::uint8_t code, bool utf8) {
    if (code == 0 || code == devices::kSpace) {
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

RowReading readRow(const devices::ScreenRecord& record, int row, bool utf8) {
    RowReading reading;
    const devices::InputPoint& input = record.input;
    reading.field = input.waiting() && input.field && input.row == row;
    for (int column = 1; column <= devices::kTextColumns; ++column) {
        const bool cursor = reading.field && column == input.column;
        reading.text += cursor ? " " : cellReading(record.character(row, column), utf8);
    }
    const auto start = reading.text.find_first_not_of(' ');
    if (start == std::string::npos) {
        reading.text.clear();
    } else {
        reading.text = reading.text.substr(start, reading.text.find_last_not_of(' ') + 1 - start);
    }
    return reading;
}

ScreenReading readScreen(const devices::ScreenRecord& record, bool utf8) {
    ScreenReading reading;
    for (int row = 1; row <= devices::kTextRows; ++row) {
        reading[row - 1] = readRow(record, row, utf8);
    }
    return reading;
}

std::string changedLines(const ScreenReading* before, const ScreenReading& now) {
    const ScreenReading none{};
    const ScreenReading& was = before != nullptr ? *before : none;
    bool cleared = false;
    for (std::size_t row = 0; row < now.size(); ++row) {
        cleared = cleared || (!was[row].text.empty() && now[row].text.empty() && !now[row].field);
    }
    std::string lines;
    for (std::size_t row = 0; row < now.size(); ++row) {
        const RowReading& old = was[row];
        const RowReading& current = now[row];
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

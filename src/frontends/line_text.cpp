#include "frontends/line_text.hpp"

#include <string_view>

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
    return utf8 ? surface::utf8(code) : "?";
}

// What a letter with a circle mark around it reads as: the sign it then is
// (surface::circledSign), or the letter in brackets where UTF-8 is not spoken.
std::string circledReading(std::uint8_t code, bool utf8) {
    const char32_t sign = surface::circledSign(code);
    if (sign == U'\0') {
        return cellReading(code, utf8);
    }
    if (!utf8) {
        return std::string("(") + static_cast<char>(code) + ")";
    }
    std::string text;
    surface::appendUtf8(text, sign);
    return text;
}

// A text the program said, as a line may hold it: every byte outside
// printable ASCII, a control character above all, as '?'.
std::string plainText(std::string_view said) {
    std::string text(said);
    for (char& c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < devices::kSpace || code >= devices::kDelete) {
            c = '?';
        }
    }
    return text;
}

// Leaves out the blanks at both ends of `text`.
std::string trimmed(const std::string& text) {
    const auto start = text.find_first_not_of(' ');
    if (start == std::string::npos) {
        return {};
    }
    return text.substr(start, text.find_last_not_of(' ') + 1 - start);
}

void addLine(std::string& lines, std::string_view line) {
    lines += line;
    lines += '\n';
}

}  // namespace

RowReading readRow(const devices::ScreenRecord& record, int row, bool utf8) {
    RowReading reading;
    const devices::InputPoint& input = record.input;
    reading.field = input.waiting() && input.field && input.row == row;
    for (int column = 1; column <= devices::kTextColumns; ++column) {
        const devices::CellRecord& cell = record.cell(row, column);
        if (reading.field && column == input.column) {
            reading.text += ' ';
        } else if ((cell.drawn & devices::kCircleMark) != 0) {
            reading.text += circledReading(cell.character, utf8);
        } else {
            reading.text += cellReading(cell.character, utf8);
        }
    }
    reading.text = trimmed(reading.text);
    return reading;
}

ScreenReading readScreen(const devices::ScreenRecord& record, bool utf8) {
    ScreenReading reading;
    for (int row = 1; row <= devices::kTextRows; ++row) {
        reading.rows[row - 1] = readRow(record, row, utf8);
    }
    reading.finishedField = plainText(record.finishedField);
    reading.notice = plainText(record.notice);
    return reading;
}

std::string changedLines(const ScreenReading* before, const ScreenReading& now) {
    const ScreenReading none{};
    const auto& was = (before != nullptr ? *before : none).rows;
    const auto& rows = now.rows;
    const bool cleared = before != nullptr && screenCleared(*before, now);
    bool finishedInPlace = false;  // the field's row still reads as the finished field
    for (std::size_t row = 0; row < rows.size(); ++row) {
        finishedInPlace =
            finishedInPlace || (!now.finishedField.empty() && was[row].field && !rows[row].field &&
                                rows[row].text == now.finishedField);
    }
    // What the program said: before a new screen, after the rows of this one.
    std::string said;
    if (!now.finishedField.empty() && (cleared || !finishedInPlace)) {
        addLine(said, now.finishedField);
    }
    if (!now.notice.empty()) {
        addLine(said, now.notice);
    }
    std::string lines = cleared ? said : std::string();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const RowReading& old = was[row];
        const RowReading& current = rows[row];
        if (cleared) {
            if (!current.text.empty()) {
                addLine(lines, current.text);
            }
        } else if (current.text == old.text) {
            continue;
        } else if (current.field && old.field) {
            // What was typed since, or what Backspace left (an empty line
            // for an emptied field).
            const bool grew = current.text.size() > old.text.size() &&
                              current.text.compare(0, old.text.size(), old.text) == 0;
            addLine(lines, grew ? trimmed(current.text.substr(old.text.size())) : current.text);
        } else if (!current.text.empty()) {
            addLine(lines, current.text);
        }
    }
    return cleared ? lines : lines + said;
}

bool screenCleared(const ScreenReading& before, const ScreenReading& now) {
    for (std::size_t row = 0; row < now.rows.size(); ++row) {
        if (!before.rows[row].text.empty() && now.rows[row].text.empty() && !now.rows[row].field) {
            return true;
        }
    }
    return false;
}

}  // namespace daywell::frontends

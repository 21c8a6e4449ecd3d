#include "frontends/line_text.hpp"

#include <array>
#include <string_view>

#include "devices/keys.hpp"
#include "frontends/terminal_keys.hpp"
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

// The row of `reading` on which a field is open, or the count of rows.
std::size_t fieldRow(const ScreenReading& reading) {
    std::size_t row = 0;
    while (row < reading.rows.size() && !reading.rows[row].field) {
        ++row;
    }
    return row;
}

// Whether `bytes` are one whole UTF-8 character outside ASCII: as long as its
// lead byte says, all of them one keystroke as the keys are decoded.
bool isUtf8Character(std::string_view bytes) {
    return !bytes.empty() && utf8Length(bytes[0]) == bytes.size() &&
           decodeKey(bytes, true, true).length == bytes.size();
}

// The name of a cursor key sent as ESC [ x or ESC O x, or of F1 to F4 sent
// as ESC O x, or nothing.
std::string_view cursorKeyName(std::string_view bytes) {
    if (bytes.size() != 3 || bytes[0] != '\x1b' || (bytes[1] != '[' && bytes[1] != 'O')) {
        return {};
    }
    if (bytes[1] == 'O' && bytes[2] >= 'P' && bytes[2] <= 'S') {
        constexpr std::array<std::string_view, 4> kNames = {"F1", "F2", "F3", "F4"};
        return kNames[static_cast<std::size_t>(bytes[2] - 'P')];
    }
    switch (bytes[2]) {
        case 'A':
            return "Up";
        case 'B':
            return "Down";
        case 'C':
            return "Right";
        case 'D':
            return "Left";
        default:
            return {};
    }
}

}  // namespace

RowReading readRow(const devices::ScreenRecord& record, int row, bool utf8) {
    RowReading reading;
    const devices::InputPoint& input = record.input;
    reading.field = input.waiting() && input.field && input.row == row;
    // The box's upright sides stand in the cells beside a field's ends.
    const auto side = [&record, row](int column) {
        return column >= 1 && column <= devices::kTextColumns &&
               (record.cell(row, column).drawn & devices::kLineDown) != 0;
    };
    reading.answer = reading.field && side(input.column - 1) && side(input.column + 1);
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
    // The row that still reads as the finished field, which that line says.
    std::size_t finishedRow = rows.size();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (!now.finishedField.empty() && was[row].field && !rows[row].field &&
            rows[row].text == now.finishedField) {
            finishedRow = row;
        }
    }
    // What was typed and what the program said of it come first, before
    // whatever it brought: the rows of a new screen or of this one.
    std::string lines;
    if (!now.finishedField.empty()) {
        addLine(lines, now.finishedField);
    }
    if (!now.notice.empty()) {
        addLine(lines, now.notice);
    }
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const RowReading& old = was[row];
        const RowReading& current = rows[row];
        if (cleared) {
            if (!current.text.empty()) {
                addLine(lines, current.text);
            }
        } else if (current.text == old.text || row == finishedRow) {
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
    return lines;
}

void carryQuestion(const ScreenReading* before, ScreenReading& now) {
    const std::size_t row = fieldRow(now);
    if (row == now.rows.size()) {
        return;
    }
    if (before != nullptr && before->rows[row].field) {
        now.question = before->question;
        return;
    }
    if (!now.rows[row].answer) {
        return;
    }
    for (std::size_t above = row; above-- > 0;) {
        if (!now.rows[above].text.empty()) {
            now.question = now.rows[above].text;
            return;
        }
    }
}

std::string keyText(std::string_view bytes, int code, bool utf8) {
    if (code > devices::kSpace && code < devices::kDelete) {
        return std::string(1, static_cast<char>(code));
    }
    switch (code) {
        case devices::kSpace:
            return "[Space]";
        case devices::kBackspace:
            return "[Backspace]";
        case devices::kTab:
            return "[Tab]";
        case devices::kEnter:
            return "[Enter]";
        case devices::kEscape:
            return "[Esc]";
        default:
            break;
    }
    if (code >= 0 && code < devices::kSpace && bytes.size() == 1 &&
        static_cast<unsigned char>(bytes[0]) == code) {
        return std::string("[Ctrl+") + static_cast<char>(code + '@') + "]";  // NUL is Ctrl+@
    }
    if (isUtf8Character(bytes)) {
        return utf8 ? std::string(bytes) : "?";
    }
    if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) >= 0x80) {
        return "?";
    }
    const std::string_view cursor = cursorKeyName(bytes);
    return cursor.empty() ? "[Special key]" : "[" + std::string(cursor) + "]";
}

std::string linesAfterKey(const ScreenReading* before, const ScreenReading& now,
                          std::string_view key) {
    std::string lines = changedLines(before, now);
    const std::size_t row = fieldRow(now);
    const bool unchanged = before != nullptr && row < now.rows.size() && before->rows[row].field &&
                           before->rows[row].text == now.rows[row].text && now.notice.empty();
    if (!unchanged || key.empty()) {
        return lines;
    }
    // changedLines wrote the finished field alone, or nothing.
    if (now.finishedField.empty()) {
        addLine(lines, key);
    }
    if (!now.question.empty()) {
        addLine(lines, now.question);
    }
    return lines;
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

#include "frontends/terminal/cell_view.hpp"

#include "surface/pc_font.hpp"

namespace daywell::frontends {

namespace {

// Indexed by the sides a line crosses: left 1, right 2, top 4, bottom 8
// (devices::kLineLeft and the rest).
constexpr std::array<char32_t, 16> kBoxCharacters = {
    U' ',      U'\u2574', U'\u2576', U'\u2500', U'\u2575', U'\u2518', U'\u2514', U'\u2534',
    U'\u2577', U'\u2510', U'\u250C', U'\u252C', U'\u2502', U'\u2524', U'\u251C', U'\u253C',
};
static_assert(devices::kLineSides == 15, "the sides index kBoxCharacters");

// What each code shows as when written in a colour other than the
// background's: its Unicode character, or 0 where its glyph has no ink (a
// space, say, shows nothing whatever colour it was written in). Worked out
// once, from the font.
const std::array<char32_t, 256>& inkedCharacters() {
    static const std::array<char32_t, 256> shown = [] {
        std::array<char32_t, 256> characters{};
        for (int code = 0; code < 256; ++code) {
            for (const std::uint8_t row : surface::kGlyphs[code]) {
                if (row != 0) {
                    characters[code] = surface::kUnicode[code];
                    break;
                }
            }
        }
        return characters;
    }();
    return shown;
}

// What the lines across a cell show (`drawn`, devices::CellRecord): the
// box-drawing character of the sides they cross, or of the middle when they
// cross no side.
char32_t lineCharacter(std::uint8_t drawn) {
    if ((drawn & devices::kLineSides) != 0) {
        return kBoxCharacters[drawn & devices::kLineSides];
    }
    if ((drawn & devices::kLineAcross) != 0) {
        return U'\u2500';
    }
    return (drawn & devices::kLineDown) != 0 ? U'\u2502' : U' ';
}

// One cell as the terminal shows it.
TerminalCell terminalCell(const devices::CellRecord& cell, const std::array<char32_t, 256>& inked) {
    if (cell.ink != 0) {
        const char32_t character = inked[cell.character];
        if (character != U'\0') {
            const char32_t sign = (cell.drawn & devices::kCircleMark) != 0
                                      ? surface::circledSign(cell.character)
                                      : U'\0';
            return {sign != U'\0' ? sign : character, cell.ink};
        }
    }
    const char32_t line = cell.lineColour != 0 ? lineCharacter(cell.drawn) : U' ';
    return line != U' ' ? TerminalCell{line, cell.lineColour} : TerminalCell{};
}

}  // namespace

void updateCellRows(CellView& view, const devices::ScreenRecord& record, std::uint32_t rows) {
    const std::array<char32_t, 256>& inked = inkedCharacters();
    for (int row = 0; row < devices::kTextRows; ++row) {
        if ((rows >> row & 1) == 0) {
            continue;
        }
        const std::size_t first = static_cast<std::size_t>(row) * devices::kTextColumns;
        for (std::size_t index = first; index < first + devices::kTextColumns; ++index) {
            view[index] = terminalCell(record.cells[index], inked);
        }
    }
}

CellView cellView(const devices::ScreenRecord& record) {
    CellView view;
    updateCellRows(view, record, devices::ScreenImage::kEveryRow);
    return view;
}

}  // namespace daywell::frontends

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

// Whether each code's glyph has any ink: a space, say, has none, and shows
// nothing whatever colour it was written in.
const std::array<bool, 256>& glyphsWithInk() {
    static const std::array<bool, 256> inked = [] {
        std::array<bool, 256> any{};
        for (int code = 0; code < 256; ++code) {
            for (const std::uint8_t row : font::kGlyphs[code]) {
                any[code] = any[code] || row != 0;
            }
        }
        return any;
    }();
    return inked;
}

// The sign a letter with a circle around it reads as.
char32_t circledLetter(std::uint8_t code) {
    switch (code) {
        case 'c':
        case 'C':
            return U'\u00A9';
        case 'r':
        case 'R':
            return U'\u00AE';
        default:
            return font::kUnicode[code];
    }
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

}  // namespace

CellView cellView(const devices::ScreenRecord& record) {
    const std::array<bool, 256>& inked = glyphsWithInk();
    CellView view;  // every cell blank
    for (std::size_t index = 0; index < view.size(); ++index) {
        const devices::CellRecord& cell = record.cells[index];
        if (cell.ink != 0 && inked[cell.character]) {
            const bool circled = (cell.drawn & devices::kCircleMark) != 0;
            view[index] = {circled ? circledLetter(cell.character) : font::kUnicode[cell.character],
                           cell.ink};
            continue;
        }
        const char32_t line = cell.lineColour != 0 ? lineCharacter(cell.drawn) : U' ';
        if (line != U' ') {
            view[index] = {line, cell.lineColour};
        }
    }
    return view;
}

}  // namespace daywell::frontends

#include "platform/terminal/cell_view.hpp"

#include <cstring>

#include "screen/pc_font.hpp"

namespace daywell::platform {

namespace {

constexpr int kCellCount = devices::kTextColumns * devices::kTextRows;
constexpr std::uint8_t kLeftPixel = 0x80;
constexpr std::uint8_t kRightPixel = 0x01;

// One cell's pixels as 16 rows of 8 bits, the leftmost pixel in the highest bit.
using CellBits = std::array<std::uint8_t, devices::kCellHeight>;

// Indexed by the edges a line crosses: left 1, right 2, top 4, bottom 8.
constexpr std::array<char32_t, 16> kBoxCharacters = {
    U' ',      U'\u2574', U'\u2576', U'\u2500', U'\u2575', U'\u2518', U'\u2514', U'\u2534',
    U'\u2577', U'\u2510', U'\u250C', U'\u252C', U'\u2502', U'\u2524', U'\u251C', U'\u253C',
};

struct CellInk {
    CellBits lines{};  // ink that is not the glyph's: drawn lines and marks
    // The colours of the pixels along the cell's four borders.
    std::array<std::uint8_t, devices::kCellHeight> leftColours{};
    std::array<std::uint8_t, devices::kCellHeight> rightColours{};
    std::array<std::uint8_t, devices::kCellWidth> topColours{};
    std::array<std::uint8_t, devices::kCellWidth> bottomColours{};
    bool text = false;  // the cell holds a character with a visible glyph
    std::uint8_t glyphColour = 0;
    std::uint8_t lineColour = 0;
};

std::uint8_t mostFrequent(const std::array<int, 16>& counts) {
    std::uint8_t best = 0;
    for (std::uint8_t colour = 1; colour < 16; ++colour) {
        if (counts[colour] > counts[best] || (best == 0 && counts[colour] > 0)) {
            best = colour;
        }
    }
    return counts[best] > 0 ? best : 0;
}

// The eight pixels of one cell's pixel row, as one number: 0 when all are 0.
std::uint64_t pixelRow(const devices::ScreenImage& image, int left, int y) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, &image.pixels[y * devices::kScreenWidth + left], sizeof eight);
    return eight;
}

CellInk inkOf(const devices::ScreenImage& image, int index) {
    const int left = (index % devices::kTextColumns) * devices::kCellWidth;
    const int top = (index / devices::kTextColumns) * devices::kCellHeight;
    CellInk ink;
    std::uint64_t any = 0;
    for (int y = top; y < top + devices::kCellHeight; ++y) {
        any |= pixelRow(image, left, y);
    }
    if (any == 0) {
        return ink;  // a blank cell: most of them are
    }
    const font::Glyph& glyph = font::kGlyphs[image.cells[index]];
    std::array<int, 16> glyphCounts{};
    std::array<int, 16> lineCounts{};
    bool glyphShown = false;
    for (int y = 0; y < devices::kCellHeight; ++y) {
        if (pixelRow(image, left, top + y) == 0) {
            continue;
        }
        const std::uint8_t* row = &image.pixels[(top + y) * devices::kScreenWidth + left];
        std::uint8_t lines = 0;
        for (int x = 0; x < devices::kCellWidth; ++x) {
            const std::uint8_t bit = kLeftPixel >> x;
            const std::uint8_t colour = row[x] & 0x0F;
            if ((glyph[y] & bit) != 0) {
                glyphShown = true;
                ++glyphCounts[colour];
            } else if (colour != 0) {
                lines |= bit;
                ++lineCounts[colour];
            }
        }
        ink.lines[y] = lines;
        ink.leftColours[y] = row[0] & 0x0F;
        ink.rightColours[y] = row[devices::kCellWidth - 1] & 0x0F;
    }
    for (int x = 0; x < devices::kCellWidth; ++x) {
        ink.topColours[x] = image.pixels[top * devices::kScreenWidth + left + x] & 0x0F;
        ink.bottomColours[x] =
            image.pixels[(top + devices::kCellHeight - 1) * devices::kScreenWidth + left + x] & 0x0F;
    }
    ink.glyphColour = mostFrequent(glyphCounts);
    ink.text = glyphShown && ink.glyphColour != 0;
    ink.lineColour = mostFrequent(lineCounts);
    return ink;
}

bool empty(const CellBits& bits) {
    for (const std::uint8_t row : bits) {
        if (row != 0) {
            return false;
        }
    }
    return true;
}

// The edges of cell `index` that a line crosses: a line pixel on the cell's
// border next to a pixel of the same colour in the neighbouring cell (a line
// pixel there, or a glyph pixel the line was drawn over; text in a colour of
// its own, such as a block cursor beside a box line, does not join it).
int crossedEdges(const std::array<CellInk, kCellCount>& cells, int index) {
    const int column = index % devices::kTextColumns;
    const int row = index / devices::kTextColumns;
    const CellInk& here = cells[index];
    int edges = 0;
    for (int y = 0; y < devices::kCellHeight; ++y) {
        if (column > 0 && (here.lines[y] & kLeftPixel) != 0 &&
            here.leftColours[y] == cells[index - 1].rightColours[y]) {
            edges |= 1;
        }
        if (column < devices::kTextColumns - 1 && (here.lines[y] & kRightPixel) != 0 &&
            here.rightColours[y] == cells[index + 1].leftColours[y]) {
            edges |= 2;
        }
    }
    for (int x = 0; x < devices::kCellWidth; ++x) {
        const std::uint8_t bit = kLeftPixel >> x;
        if (row > 0 && (here.lines[0] & bit) != 0 &&
            here.topColours[x] == cells[index - devices::kTextColumns].bottomColours[x]) {
            edges |= 4;
        }
        if (row < devices::kTextRows - 1 && (here.lines[devices::kCellHeight - 1] & bit) != 0 &&
            here.bottomColours[x] == cells[index + devices::kTextColumns].topColours[x]) {
            edges |= 8;
        }
    }
    return edges;
}

// A line that lies wholly inside one cell: a horizontal run of at least half
// the cell's width, or a vertical one of at least a third of its height.
char32_t shortLine(const CellBits& bits) {
    for (const std::uint8_t row : bits) {
        if ((row & (row >> 1) & (row >> 2) & (row >> 3)) != 0) {
            return U'\u2500';
        }
    }
    constexpr int kRun = 6;
    for (int y = 0; y + kRun <= devices::kCellHeight; ++y) {
        std::uint8_t column = 0xFF;
        for (int i = 0; i < kRun; ++i) {
            column &= bits[y + i];
        }
        if (column != 0) {
            return U'\u2502';
        }
    }
    return U' ';
}

// The sign a letter with a mark around it reads as.
char32_t markedLetter(std::uint8_t code) {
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

}  // namespace

CellView cellView(const devices::ScreenImage& image) {
    static_assert(devices::kCellWidth == 8, "a cell row is one byte of bits, and eight pixels");
    std::array<CellInk, kCellCount> cells;
    for (int index = 0; index < kCellCount; ++index) {
        cells[index] = inkOf(image, index);
    }
    CellView view;
    for (int index = 0; index < kCellCount; ++index) {
        const CellInk& ink = cells[index];
        if (ink.text) {
            const std::uint8_t code = image.cells[index];
            const bool marked = !empty(ink.lines) && crossedEdges(cells, index) == 0;
            view[index] = {marked ? markedLetter(code) : font::kUnicode[code], ink.glyphColour};
            continue;
        }
        if (empty(ink.lines)) {
            view[index] = {U' ', 0};
            continue;
        }
        const int edges = crossedEdges(cells, index);
        const char32_t character = edges != 0 ? kBoxCharacters[edges] : shortLine(ink.lines);
        view[index] = {character, character == U' ' ? std::uint8_t{0} : ink.lineColour};
    }
    return view;
}

}  // namespace daywell::platform

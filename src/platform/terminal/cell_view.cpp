#include "platform/terminal/cell_view.hpp"

#include <bit>
#include <cstring>

#include "screen/pc_font.hpp"

namespace daywell::platform {

namespace {

// A cell row's eight pixels are read as one 64-bit number, pixel x in byte x.
static_assert(std::endian::native == std::endian::little, "pixels are read eight at a time");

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

// What one cell with ink holds, worked out from its own pixels.
struct CellInk {
    CellBits lines{};              // ink that is not the glyph's: drawn lines and marks
    std::uint8_t glyphColour = 0;  // the most frequent colour of the glyph's pixels, 0 for none
    std::uint8_t lineColour = 0;   // the same for the other pixels
};

constexpr std::uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0FULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;

// The eight pixels of one cell's pixel row, as one number, pixel x in byte x.
std::uint64_t pixelRow(const devices::ScreenImage& image, int left, int y) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, &image.pixels[y * devices::kScreenWidth + left], sizeof eight);
    return eight;
}

// Bit x set where byte x of `bytes` (each 0 to 15) is not 0.
std::uint8_t nonZeroBits(std::uint64_t bytes) {
    const std::uint64_t high = (bytes + 0x7F7F7F7F7F7F7F7FULL) & kHighBits;
    return static_cast<std::uint8_t>(((high >> 7) * 0x0102040810204080ULL) >> 56);
}

// Bit x of `bits` spread to byte x: 0xFF where set.
constexpr std::array<std::uint64_t, 256> kByteMasks = [] {
    std::array<std::uint64_t, 256> masks{};
    for (int bits = 0; bits < 256; ++bits) {
        for (int x = 0; x < 8; ++x) {
            if ((bits >> x & 1) != 0) {
                masks[bits] |= std::uint64_t{0xFF} << (8 * x);
            }
        }
    }
    return masks;
}();

// A row of eight bits with the leftmost pixel in the lowest bit rather than the highest.
constexpr std::array<std::uint8_t, 256> kReversed = [] {
    std::array<std::uint8_t, 256> reversed{};
    for (int bits = 0; bits < 256; ++bits) {
        for (int x = 0; x < 8; ++x) {
            if ((bits >> x & 1) != 0) {
                reversed[bits] |= static_cast<std::uint8_t>(0x80 >> x);
            }
        }
    }
    return reversed;
}();

// The most frequent colour among some pixels of a cell: while every one seen
// has the same colour no count is needed; only a cell of mixed colours counts
// them, pixel by pixel.
class ColourTally {
  public:
    // `colours` holds the cell row's colours in the bytes `chosen` (bit x for byte x).
    void add(std::uint64_t colours, std::uint8_t chosen) {
        if (chosen == 0 || mixed_) {
            return;
        }
        const std::uint64_t mask = kByteMasks[chosen];
        if (colour_ == 0) {
            colour_ = static_cast<std::uint8_t>(colours >> (8 * std::countr_zero(chosen)));
        }
        mixed_ = (colours & mask) != (colour_ * kEveryByte & mask);
    }
    bool mixed() const { return mixed_; }
    std::uint8_t colour() const { return colour_; }

  private:
    std::uint8_t colour_ = 0;
    bool mixed_ = false;
};

// The most frequent colour of `counts` other than 0 (the lowest of equals), 0 for none.
std::uint8_t mostFrequent(const std::array<int, 16>& counts) {
    std::uint8_t best = 0;
    for (std::uint8_t colour = 1; colour < 16; ++colour) {
        if (counts[colour] > counts[best] || (best == 0 && counts[colour] > 0)) {
            best = colour;
        }
    }
    return counts[best] > 0 ? best : 0;
}

// Counts the colours of a cell's pixels, the glyph's and the others apart.
void countColours(const devices::ScreenImage& image, int left, int top, const font::Glyph& glyph,
                  CellInk& ink, bool glyphMixed, bool linesMixed) {
    std::array<int, 16> glyphCounts{};
    std::array<int, 16> lineCounts{};
    for (int y = 0; y < devices::kCellHeight; ++y) {
        const std::uint8_t* row = &image.pixels[(top + y) * devices::kScreenWidth + left];
        for (int x = 0; x < devices::kCellWidth; ++x) {
            const std::uint8_t colour = row[x] & 0x0F;
            if ((glyph[y] & (kLeftPixel >> x)) != 0) {
                ++glyphCounts[colour];
            } else if (colour != 0) {
                ++lineCounts[colour];
            }
        }
    }
    if (glyphMixed) {
        ink.glyphColour = mostFrequent(glyphCounts);
    }
    if (linesMixed) {
        ink.lineColour = mostFrequent(lineCounts);
    }
}

// The ink of a cell that has some.
CellInk inkOf(const devices::ScreenImage& image, int index) {
    const int left = (index % devices::kTextColumns) * devices::kCellWidth;
    const int top = (index / devices::kTextColumns) * devices::kCellHeight;
    const font::Glyph& glyph = font::kGlyphs[image.cells[index]];
    CellInk ink;
    ColourTally glyphTally;
    ColourTally lineTally;
    for (int y = 0; y < devices::kCellHeight; ++y) {
        const std::uint64_t colours = pixelRow(image, left, top + y) & kLowNibbles;
        const std::uint8_t inked = nonZeroBits(colours);
        if (inked == 0) {
            continue;
        }
        const std::uint8_t glyphBits = kReversed[glyph[y]];
        glyphTally.add(colours, inked & glyphBits);
        const std::uint8_t lines = inked & static_cast<std::uint8_t>(~glyphBits);
        lineTally.add(colours, lines);
        ink.lines[y] = kReversed[lines];
    }
    ink.glyphColour = glyphTally.colour();
    ink.lineColour = lineTally.colour();
    if (glyphTally.mixed() || lineTally.mixed()) {
        countColours(image, left, top, glyph, ink, glyphTally.mixed(), lineTally.mixed());
    }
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

std::uint8_t colourAt(const devices::ScreenImage& image, int x, int y) {
    return image.pixels[y * devices::kScreenWidth + x] & 0x0F;
}

// The edges of cell `index` that a line crosses: a line pixel on the cell's
// border next to a pixel of the same colour in the neighbouring cell (a line
// pixel there, or a glyph pixel the line was drawn over; text in a colour of
// its own, such as a block cursor beside a box line, does not join it).
int crossedEdges(const devices::ScreenImage& image, const CellBits& lines, int index) {
    const int column = index % devices::kTextColumns;
    const int row = index / devices::kTextColumns;
    const int left = column * devices::kCellWidth;
    const int right = left + devices::kCellWidth - 1;
    const int top = row * devices::kCellHeight;
    const int bottom = top + devices::kCellHeight - 1;
    std::uint8_t sides = 0;  // the left and right pixels that carry a line, in any row
    for (const std::uint8_t bits : lines) {
        sides |= bits;
    }
    int edges = 0;
    for (int y = 0; y < devices::kCellHeight && (sides & (kLeftPixel | kRightPixel)) != 0; ++y) {
        if (column > 0 && (lines[y] & kLeftPixel) != 0 &&
            colourAt(image, left, top + y) == colourAt(image, left - 1, top + y)) {
            edges |= 1;
        }
        if (column < devices::kTextColumns - 1 && (lines[y] & kRightPixel) != 0 &&
            colourAt(image, right, top + y) == colourAt(image, right + 1, top + y)) {
            edges |= 2;
        }
    }
    // Along the top and bottom borders, eight pixels at a time: bit x where
    // pixel x has the colour of the pixel beyond the border.
    const auto sameAcross = [&](int y, int beyond) {
        const std::uint64_t difference =
            (pixelRow(image, left, y) ^ pixelRow(image, left, beyond)) & kLowNibbles;
        return kReversed[static_cast<std::uint8_t>(~nonZeroBits(difference))];
    };
    if (row > 0 && lines[0] != 0 && (lines[0] & sameAcross(top, top - 1)) != 0) {
        edges |= 4;
    }
    if (row < devices::kTextRows - 1 && lines[devices::kCellHeight - 1] != 0 &&
        (lines[devices::kCellHeight - 1] & sameAcross(bottom, bottom + 1)) != 0) {
        edges |= 8;
    }
    return edges;
}

// Two cells' pixel rows side by side (a vector of the compiler's, 16 bytes).
using TwoRows = std::uint64_t __attribute__((vector_size(16)));

TwoRows loadTwoRows(const std::uint8_t* pixels) {
    TwoRows two;
    std::memcpy(&two, pixels, sizeof two);
    return two;
}

// Which cells have any pixel that is not 0. Eight cells side by side are one
// 64-byte line of pixels: the lines of a text row are read once each, OR-ed
// into four running vectors held in registers.
std::array<bool, kCellCount> inkedCells(const devices::ScreenImage& image) {
    constexpr int kGroup = 8;
    static_assert(devices::kTextColumns % kGroup == 0);
    std::array<bool, kCellCount> inked{};
    const std::uint8_t* pixels = image.pixels.data();
    for (int row = 0; row < devices::kTextRows; ++row) {
        const std::uint8_t* top = pixels + row * devices::kCellHeight * devices::kScreenWidth;
        for (int first = 0; first < devices::kTextColumns; first += kGroup) {
            TwoRows any0 = {};
            TwoRows any1 = {};
            TwoRows any2 = {};
            TwoRows any3 = {};
            const std::uint8_t* line = top + first * devices::kCellWidth;
            for (int y = 0; y < devices::kCellHeight; ++y, line += devices::kScreenWidth) {
                any0 |= loadTwoRows(line);
                any1 |= loadTwoRows(line + 16);
                any2 |= loadTwoRows(line + 32);
                any3 |= loadTwoRows(line + 48);
            }
            bool* out = &inked[row * devices::kTextColumns + first];
            const TwoRows any[4] = {any0, any1, any2, any3};
            for (int pair = 0; pair < 4; ++pair) {
                out[2 * pair] = any[pair][0] != 0;
                out[2 * pair + 1] = any[pair][1] != 0;
            }
        }
    }
    return inked;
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
    const std::array<bool, kCellCount> inked = inkedCells(image);
    CellView view;
    for (int index = 0; index < kCellCount; ++index) {
        if (!inked[index]) {
            continue;  // a blank cell: most of them are
        }
        const CellInk ink = inkOf(image, index);
        if (ink.glyphColour != 0) {  // a character with a visible glyph
            const std::uint8_t code = image.cells[index];
            const bool marked = !empty(ink.lines) && crossedEdges(image, ink.lines, index) == 0;
            view[index] = {marked ? markedLetter(code) : font::kUnicode[code], ink.glyphColour};
            continue;
        }
        if (empty(ink.lines)) {
            continue;
        }
        const int edges = crossedEdges(image, ink.lines, index);
        const char32_t character = edges != 0 ? kBoxCharacters[edges] : shortLine(ink.lines);
        view[index] = {character, character == U' ' ? std::uint8_t{0} : ink.lineColour};
    }
    return view;
}

}  // namespace daywell::platform

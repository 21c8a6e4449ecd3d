#include "frontends/terminal/cell_view.hpp"

#include <bit>
#include <cstring>

#include "surface/pc_font.hpp"

namespace daywell::frontends {

namespace {

// A cell row's eight pixels are read as one 64-bit number, pixel x in byte x.
static_assert(std::endian::native == std::endian::little, "pixels are read eight at a time");

// One cell's drawn lines as 16 rows of 8 bits, pixel x in bit x (the image's
// order: the leftmost pixel in the lowest bit), row y in byte y of the two
// halves: rows 0 to 7 in `upper`, 8 to 15 in `lower`. Kept in two registers
// rather than in memory, since it is built a byte at a time and read whole.
struct CellBits {
    std::uint64_t upper = 0;
    std::uint64_t lower = 0;

    std::uint8_t row(int y) const {
        return static_cast<std::uint8_t>((y < 8 ? upper : lower) >> (8 * (y % 8)));
    }
    void setRow(int y, std::uint8_t bits) {
        (y < 8 ? upper : lower) |= std::uint64_t{bits} << (8 * (y % 8));
    }
    bool empty() const { return (upper | lower) == 0; }
};

// A glyph's rows have the leftmost pixel in the highest bit.
constexpr std::uint8_t kGlyphLeftPixel = 0x80;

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

// The eight pixels from (x, y) on, as one number, pixel x in byte x.
std::uint64_t eightPixels(const devices::ScreenImage& image, int x, int y) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, &image.pixels[y * devices::kScreenWidth + x], sizeof eight);
    return eight;
}

// The first pixel of cell `index` (its top left); the cell's row y starts
// y * 640 pixels on.
const std::uint8_t* cellPixels(const devices::ScreenImage& image, int index) {
    return &image.pixels[(index / devices::kTextColumns) * devices::kCellHeight *
                             devices::kScreenWidth +
                         (index % devices::kTextColumns) * devices::kCellWidth];
}

// 0x80 in each byte of `bytes` (each 0 to 15) that is not 0, and 0 elsewhere.
constexpr std::uint64_t nonZeroHighBits(std::uint64_t bytes) {
    return (bytes + 0x7F7F7F7F7F7F7F7FULL) & kHighBits;
}

// Bit x set where byte x of `mask` (each 0 or 0xFF) is 0xFF.
constexpr std::uint8_t maskBits(std::uint64_t mask) {
    return static_cast<std::uint8_t>(((mask & kEveryByte) * 0x0102040810204080ULL) >> 56);
}

// Bit x set where byte x of `bytes` (each 0 to 15) is not 0.
constexpr std::uint8_t nonZeroBits(std::uint64_t bytes) {
    return static_cast<std::uint8_t>(((nonZeroHighBits(bytes) >> 7) * 0x0102040810204080ULL) >> 56);
}

// 0xFF in each byte of `bytes` (each 0 to 15) that is not 0, and 0 elsewhere.
constexpr std::uint64_t nonZeroBytes(std::uint64_t bytes) {
    const std::uint64_t high = nonZeroHighBits(bytes);
    return high | (high - (high >> 7));
}

// A glyph row spread to a mask of the eight pixels it covers: 0xFF in byte x
// where pixel x is the glyph's.
constexpr std::array<std::uint64_t, 256> kGlyphRowMasks = [] {
    std::array<std::uint64_t, 256> masks{};
    for (int bits = 0; bits < 256; ++bits) {
        for (int x = 0; x < 8; ++x) {
            if ((bits & (kGlyphLeftPixel >> x)) != 0) {
                masks[bits] |= std::uint64_t{0xFF} << (8 * x);
            }
        }
    }
    return masks;
}();

// The OR and the AND of the eight bytes of a number, as one byte.
constexpr std::uint8_t orOfBytes(std::uint64_t bytes) {
    bytes |= bytes >> 32;
    bytes |= bytes >> 16;
    bytes |= bytes >> 8;
    return static_cast<std::uint8_t>(bytes);
}
constexpr std::uint8_t andOfBytes(std::uint64_t bytes) {
    bytes &= bytes >> 32;
    bytes &= bytes >> 16;
    bytes &= bytes >> 8;
    return static_cast<std::uint8_t>(bytes);
}

// Where each glyph's first inked pixel is, row by row from the top: the
// offset into the cell's pixels (row * 640 + x), or -1 for a glyph with none.
const std::array<int, 256>& firstGlyphPixels() {
    static const std::array<int, 256> first = [] {
        std::array<int, 256> offsets{};
        for (int code = 0; code < 256; ++code) {
            offsets[code] = -1;
            for (int y = 0; y < devices::kCellHeight && offsets[code] < 0; ++y) {
                const std::uint8_t row = font::kGlyphs[code][y];
                if (row != 0) {
                    offsets[code] = y * devices::kScreenWidth + std::countl_zero(row);
                }
            }
        }
        return offsets;
    }();
    return first;
}

// The colour of a cell that shows just its character's glyph, every pixel of
// it in that one colour and no other pixel inked, as nearly every cell with a
// character does; 0 for any other cell. `first` is the offset of the glyph's
// first pixel (firstGlyphPixels). Sixteen rows compared with the glyph,
// without a branch.
std::uint8_t plainGlyphColour(const devices::ScreenImage& image, int index, int first) {
    const font::Glyph& glyph = font::kGlyphs[image.cells[index]];
    const std::uint8_t* pixels = cellPixels(image, index);
    const std::uint8_t colour = pixels[first] & 0x0F;
    const std::uint64_t colours = colour * kEveryByte;
    std::uint64_t differences = 0;
    for (int y = 0; y < devices::kCellHeight; ++y, pixels += devices::kScreenWidth) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, pixels, sizeof eight);
        differences |= (eight & kLowNibbles) ^ (kGlyphRowMasks[glyph[y]] & colours);
    }
    return differences == 0 ? colour : 0;
}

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
            if ((glyph[y] & (kGlyphLeftPixel >> x)) != 0) {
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

// The colour that pixels share when every one of them that is not 0 has the
// same colour (0 when all are 0), from the OR and the AND of their colours;
// -1 when they differ, and only counting tells.
int sharedColour(std::uint8_t orOfColours, std::uint8_t andOfColours) {
    if (orOfColours == 0) {
        return 0;
    }
    return orOfColours == andOfColours ? orOfColours : -1;
}

// The ink of any cell that has some, the glyph's pixels and the others apart.
// One pass over the pixels takes the drawn lines' bits and the OR and the AND
// of the colours of each kind; only a cell whose pixels of one kind differ in
// colour counts them.
CellInk inkOf(const devices::ScreenImage& image, int index) {
    const int left = (index % devices::kTextColumns) * devices::kCellWidth;
    const int top = (index / devices::kTextColumns) * devices::kCellHeight;
    const font::Glyph& glyph = font::kGlyphs[image.cells[index]];
    CellInk ink;
    std::uint64_t glyphOr = 0;
    std::uint64_t lineOr = 0;
    std::uint64_t glyphAnd = ~std::uint64_t{0};
    std::uint64_t lineAnd = ~std::uint64_t{0};
    for (int y = 0; y < devices::kCellHeight; ++y) {
        const std::uint64_t colours = eightPixels(image, left, top + y) & kLowNibbles;
        const std::uint64_t inked = nonZeroBytes(colours);
        const std::uint64_t glyphs = kGlyphRowMasks[glyph[y]];
        const std::uint64_t lines = inked & ~glyphs;
        glyphOr |= colours & glyphs;
        glyphAnd &= colours | ~(inked & glyphs);
        lineOr |= colours & lines;
        lineAnd &= colours | ~lines;
        ink.lines.setRow(y, maskBits(lines));
    }
    const int glyphColour = sharedColour(orOfBytes(glyphOr), andOfBytes(glyphAnd));
    const int lineColour = sharedColour(orOfBytes(lineOr), andOfBytes(lineAnd));
    ink.glyphColour = static_cast<std::uint8_t>(glyphColour < 0 ? 0 : glyphColour);
    ink.lineColour = static_cast<std::uint8_t>(lineColour < 0 ? 0 : lineColour);
    if (glyphColour < 0 || lineColour < 0) {
        countColours(image, left, top, glyph, ink, glyphColour < 0, lineColour < 0);
    }
    return ink;
}

// The ink of a cell whose character has no pixels (a space): drawn lines
// alone, the same as inkOf finds with less to do. One pass takes each row's
// bits and the OR of every colour. When that OR is a colour of one bit (the
// frame's green), every pixel with ink has it, so only a line of another
// colour needs a second look.
CellInk lineInkOf(const devices::ScreenImage& image, int index) {
    const int left = (index % devices::kTextColumns) * devices::kCellWidth;
    const int top = (index / devices::kTextColumns) * devices::kCellHeight;
    CellInk ink;
    std::uint64_t any = 0;
#pragma GCC unroll 16
    for (int y = 0; y < devices::kCellHeight; ++y) {
        const std::uint64_t colours = eightPixels(image, left, top + y) & kLowNibbles;
        any |= colours;
        ink.lines.setRow(y, nonZeroBits(colours));
    }
    const std::uint8_t colour = orOfBytes(any);
    if (colour != 0 && (colour & (colour - 1)) == 0) {  // one bit
        ink.lineColour = colour;
        return ink;
    }
    const std::uint64_t colours = colour * kEveryByte;
    std::uint64_t differences = 0;
    for (int y = 0; y < devices::kCellHeight; ++y) {
        const std::uint64_t row = eightPixels(image, left, top + y) & kLowNibbles;
        differences |= row ^ (colours & nonZeroBytes(row));
    }
    if (differences == 0) {
        ink.lineColour = colour;
    } else {
        countColours(image, left, top, font::kGlyphs[image.cells[index]], ink, false, true);
    }
    return ink;
}

std::uint8_t colourAt(const devices::ScreenImage& image, int x, int y) {
    return image.pixels[y * devices::kScreenWidth + x] & 0x0F;
}

// The rows of `lines` whose pixel x (0 to 7) is a line's: bit y for row y.
unsigned rowsWith(const CellBits& lines, int x) {
    return maskBits(lines.upper >> x) | static_cast<unsigned>(maskBits(lines.lower >> x)) << 8;
}

// Whether, in one of `rows`, the pixel at x has the colour of the pixel at
// `beyond` in the neighbouring cell.
bool sameColourAcross(const devices::ScreenImage& image, unsigned rows, int x, int beyond,
                      int top) {
    for (; rows != 0; rows &= rows - 1) {
        const int y = top + std::countr_zero(rows);
        if (colourAt(image, x, y) == colourAt(image, beyond, y)) {
            return true;
        }
    }
    return false;
}

// The edges of cell `index` that a line crosses: a line pixel on the cell's
// border next to a pixel of the same colour in the neighbouring cell (a line
// pixel there, or a glyph pixel the line was drawn over; text in a colour of
// its own, such as a block cursor beside a box line, does not join it). Only
// the edges in `candidates` (left 1, right 2, top 4, bottom 8) are looked at:
// those whose neighbouring cell has ink at all, since a line pixel is never 0.
int crossedEdges(const devices::ScreenImage& image, const CellBits& lines, int index,
                 int candidates) {
    const int left = (index % devices::kTextColumns) * devices::kCellWidth;
    const int top = (index / devices::kTextColumns) * devices::kCellHeight;
    int edges = 0;
    if ((candidates & 1) != 0 && sameColourAcross(image, rowsWith(lines, 0), left, left - 1, top)) {
        edges |= 1;
    }
    const int right = left + devices::kCellWidth - 1;
    if ((candidates & 2) != 0 &&
        sameColourAcross(image, rowsWith(lines, devices::kCellWidth - 1), right, right + 1, top)) {
        edges |= 2;
    }
    // Along the top and bottom borders, eight pixels at a time: bit x where
    // pixel x has the colour of the pixel beyond the border.
    const auto sameAcross = [&](int y, int beyond) {
        const std::uint64_t difference =
            (eightPixels(image, left, y) ^ eightPixels(image, left, beyond)) & kLowNibbles;
        return static_cast<std::uint8_t>(~nonZeroBits(difference));
    };
    const std::uint8_t topRow = lines.row(0);
    if ((candidates & 4) != 0 && topRow != 0 && (topRow & sameAcross(top, top - 1)) != 0) {
        edges |= 4;
    }
    const int bottom = top + devices::kCellHeight - 1;
    const std::uint8_t bottomRow = lines.row(devices::kCellHeight - 1);
    if ((candidates & 8) != 0 && bottomRow != 0 &&
        (bottomRow & sameAcross(bottom, bottom + 1)) != 0) {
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

// Two neighbouring cells checked as plainGlyphColour checks one, each cell
// row of the two one 16-byte read. `firsts` are the offsets of their glyphs'
// first pixels. Returns the two cells' colours, 0 for a cell that is not so.
std::array<std::uint8_t, 2> plainGlyphColours(const devices::ScreenImage& image, int index,
                                              std::array<int, 2> firsts) {
    const font::Glyph& leftGlyph = font::kGlyphs[image.cells[index]];
    const font::Glyph& rightGlyph = font::kGlyphs[image.cells[index + 1]];
    const std::uint8_t* pixels = cellPixels(image, index);
    const std::array<std::uint8_t, 2> colours = {
        static_cast<std::uint8_t>(pixels[firsts[0]] & 0x0F),
        static_cast<std::uint8_t>(pixels[devices::kCellWidth + firsts[1]] & 0x0F)};
    const TwoRows inks = {colours[0] * kEveryByte, colours[1] * kEveryByte};
    TwoRows differences = {};
#pragma GCC unroll 16
    for (int y = 0; y < devices::kCellHeight; ++y, pixels += devices::kScreenWidth) {
        const TwoRows glyphs = {kGlyphRowMasks[leftGlyph[y]], kGlyphRowMasks[rightGlyph[y]]};
        differences |= (loadTwoRows(pixels) & kLowNibbles) ^ (glyphs & inks);
    }
    return {differences[0] == 0 ? colours[0] : std::uint8_t{0},
            differences[1] == 0 ? colours[1] : std::uint8_t{0}};
}

// 1 in each lane that is not 0, and 0 in each that is.
TwoRows inkedLanes(TwoRows lanes) {
    lanes |= lanes >> 32;
    lanes |= lanes >> 16;
    return ((lanes & 0xFFFF) + 0xFFFF) >> 16;
}

// The cells of one text row that have any pixel that is not 0: bit c for
// column c (0 to 79), in two words.
using RowCells = std::array<std::uint64_t, 2>;

// The cells of the whole picture that have ink, text row by text row.
struct InkedCells {
    std::array<RowCells, devices::kTextRows> rows{};

    bool at(int row, int column) const {
        return (rows[row][column / 64] >> (column % 64) & 1) != 0;
    }
    // The edges of cell `index` whose neighbouring cell has ink (left 1,
    // right 2, top 4, bottom 8); none beyond the picture's edges.
    int inkedNeighbours(int index) const {
        const int row = index / devices::kTextColumns;
        const int column = index % devices::kTextColumns;
        return (column > 0 && at(row, column - 1) ? 1 : 0) |
               (column < devices::kTextColumns - 1 && at(row, column + 1) ? 2 : 0) |
               (row > 0 && at(row - 1, column) ? 4 : 0) |
               (row < devices::kTextRows - 1 && at(row + 1, column) ? 8 : 0);
    }
};

// Which cells have any pixel that is not 0, text row by text row. Eight cells
// side by side are one 64-byte line of pixels: the lines of a text row are read
// once each, OR-ed into four running vectors held in registers.
InkedCells inkedCells(const devices::ScreenImage& image) {
    constexpr int kGroup = 8;
    static_assert(devices::kTextColumns % kGroup == 0 && 64 % kGroup == 0);
    InkedCells inked;
    const std::uint8_t* pixels = image.pixels.data();
    for (int row = 0; row < devices::kTextRows; ++row) {
        const std::uint8_t* top = pixels + row * devices::kCellHeight * devices::kScreenWidth;
        for (int first = 0; first < devices::kTextColumns; first += kGroup) {
            TwoRows any0 = {};
            TwoRows any1 = {};
            TwoRows any2 = {};
            TwoRows any3 = {};
            const std::uint8_t* line = top + first * devices::kCellWidth;
#pragma GCC unroll 16
            for (int y = 0; y < devices::kCellHeight; ++y, line += devices::kScreenWidth) {
                any0 |= loadTwoRows(line);
                any1 |= loadTwoRows(line + 16);
                any2 |= loadTwoRows(line + 32);
                any3 |= loadTwoRows(line + 48);
                // The next group's part of this line: read across the lines
                // rather than along them, the cache is not asked for it in time.
                __builtin_prefetch(line + 64);
            }
            // Each cell's OR to 1 or 0 in its own lane, then the eight lanes to
            // eight bits, still two cells to a vector.
            const TwoRows bits = inkedLanes(any0) | inkedLanes(any1) << 2 | inkedLanes(any2) << 4 |
                                 inkedLanes(any3) << 6;
            inked.rows[row][first / 64] |= (bits[0] | bits[1] << 1) << (first % 64);
        }
    }
    return inked;
}

// A line that lies wholly inside one cell: a horizontal run of at least half
// the cell's width, or a vertical one of at least a third of its height.
char32_t shortLine(const CellBits& bits) {
    for (int y = 0; y < devices::kCellHeight; ++y) {
        const std::uint8_t row = bits.row(y);
        if ((row & (row >> 1) & (row >> 2) & (row >> 3)) != 0) {
            return U'\u2500';
        }
    }
    constexpr int kRun = 6;
    for (int y = 0; y + kRun <= devices::kCellHeight; ++y) {
        std::uint8_t column = 0xFF;
        for (int i = 0; i < kRun; ++i) {
            column &= bits.row(y + i);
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

// What a cell with ink shows when it is not just its character's glyph in one
// colour: worked out from all its ink.
TerminalCell viewOfInk(const devices::ScreenImage& image, const InkedCells& inked, int index,
                       bool hasGlyph) {
    const std::uint8_t code = image.cells[index];
    const CellInk ink = hasGlyph ? inkOf(image, index) : lineInkOf(image, index);
    if (ink.lines.empty()) {
        return ink.glyphColour != 0 ? TerminalCell{font::kUnicode[code], ink.glyphColour}
                                    : TerminalCell{};
    }
    const int edges = crossedEdges(image, ink.lines, index, inked.inkedNeighbours(index));
    if (ink.glyphColour != 0) {  // a character with a visible glyph
        return {edges == 0 ? markedLetter(code) : font::kUnicode[code], ink.glyphColour};
    }
    const char32_t character = edges != 0 ? kBoxCharacters[edges] : shortLine(ink.lines);
    return {character, character == U' ' ? std::uint8_t{0} : ink.lineColour};
}

// What a cell with ink shows.
TerminalCell viewOf(const devices::ScreenImage& image, const InkedCells& inked, int index) {
    const std::uint8_t code = image.cells[index];
    const int first = firstGlyphPixels()[code];
    if (first >= 0) {
        if (const std::uint8_t colour = plainGlyphColour(image, index, first); colour != 0) {
            return {font::kUnicode[code], colour};
        }
    }
    return viewOfInk(image, inked, index, first >= 0);
}

// What two neighbouring cells with ink that both hold a character show: the
// common case of two plain glyphs checked together.
void viewOfPair(const devices::ScreenImage& image, const InkedCells& inked, int index,
                std::array<int, 2> firsts, CellView& view) {
    const std::array<std::uint8_t, 2> colours = plainGlyphColours(image, index, firsts);
    for (int side = 0; side < 2; ++side) {
        const std::uint8_t code = image.cells[index + side];
        view[index + side] = colours[side] != 0 ? TerminalCell{font::kUnicode[code], colours[side]}
                                                : viewOfInk(image, inked, index + side, true);
    }
}

}  // namespace

CellView cellView(const devices::ScreenImage& image) {
    static_assert(devices::kCellWidth == 8, "a cell row is one byte of bits, and eight pixels");
    const InkedCells inked = inkedCells(image);
    const std::array<int, 256>& firstPixels = firstGlyphPixels();

    CellView view;  // every cell blank
    for (int row = 0; row < devices::kTextRows; ++row) {
        for (int word = 0; word < 2; ++word) {
            // Only the cells with ink; most of them are blank.
            for (std::uint64_t cells = inked.rows[row][word]; cells != 0;) {
                const int bit = std::countr_zero(cells);
                const int index = row * devices::kTextColumns + 64 * word + bit;
                // The next cell in the same word, when it has ink too.
                const bool nextInked = bit < 63 && (cells >> (bit + 1) & 1) != 0;
                const std::array<int, 2> firsts = {
                    firstPixels[image.cells[index]],
                    nextInked ? firstPixels[image.cells[index + 1]] : -1};
                if (firsts[0] >= 0 && firsts[1] >= 0) {
                    viewOfPair(image, inked, index, firsts, view);
                    cells &= ~(std::uint64_t{3} << bit);
                } else {
                    view[index] = viewOf(image, inked, index);
                    cells &= cells - 1;
                }
            }
        }
    }
    return view;
}

}  // namespace daywell::frontends

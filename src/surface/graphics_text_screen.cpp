#include "surface/graphics_text_screen.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstdlib>

#include "devices/colours.hpp"
#include "surface/pc_font.hpp"

namespace daywell::surface {

using devices::kCellHeight;
using devices::kCellWidth;
using devices::kLineBottom;
using devices::kLineLeft;
using devices::kLineRight;
using devices::kLineTop;
using devices::kScreenHeight;
using devices::kScreenWidth;
using devices::kTextColumns;
using devices::kTextRows;

namespace {

constexpr int kLastScrollFreeRow = 28;

static_assert(kCellWidth == 8, "a glyph row is one byte: eight pixels");

// The eight pixels each byte a glyph row can hold stands for, the leftmost
// (bit 0x80) first: 1 where the pixel is set, 0 where it is not. A glyph's row
// is drawn from its entry, each pixel the ink or 0.
constexpr auto kRowPixels = [] {
    std::array<std::array<std::uint8_t, kCellWidth>, 256> rows{};
    for (int bits = 0; bits < 256; ++bits) {
        for (int x = 0; x < kCellWidth; ++x) {
            rows[bits][x] = (bits & (0x80 >> x)) != 0 ? 1 : 0;
        }
    }
    return rows;
}();

using devices::CellRecord;

void clearBits(std::uint8_t& bits, std::uint8_t cleared) {
    bits = static_cast<std::uint8_t>(bits & ~cleared);
}

// Row `row` (from 0) of the record blank, as a clear leaves it.
void blankRecordRow(devices::ScreenRecord& record, int row) {
    const auto cells = record.cells.begin() + row * kTextColumns;
    std::fill(cells, cells + kTextColumns, CellRecord{});
}

// Erases the sides that the neighbours of cell `index` share with it, as
// text written there leaves no line crossing into it.
void eraseSharedSides(CellRecord* cells, int index) {
    // A side is recorded in both cells that share it, so the neighbour is there.
    const std::uint8_t sides = cells[index].drawn;
    if ((sides & kLineLeft) != 0) {
        clearBits(cells[index - 1].drawn, kLineRight);
    }
    if ((sides & kLineRight) != 0) {
        clearBits(cells[index + 1].drawn, kLineLeft);
    }
    if ((sides & kLineTop) != 0) {
        clearBits(cells[index - kTextColumns].drawn, kLineBottom);
    }
    if ((sides & kLineBottom) != 0) {
        clearBits(cells[index + kTextColumns].drawn, kLineTop);
    }
}

// One step of a line from a pixel in cell `from` to the next in cell `to`
// (indices of the record, neighbours or the same): the side between the two
// cells is crossed, when they share one.
void recordStep(CellRecord* cells, int from, int to) {
    if (to == from + 1 && to % kTextColumns != 0) {
        cells[from].drawn |= kLineRight;
        cells[to].drawn |= kLineLeft;
    } else if (to == from - 1 && from % kTextColumns != 0) {
        cells[from].drawn |= kLineLeft;
        cells[to].drawn |= kLineRight;
    } else if (to == from + kTextColumns) {
        cells[from].drawn |= kLineBottom;
        cells[to].drawn |= kLineTop;
    } else if (to == from - kTextColumns) {
        cells[from].drawn |= kLineTop;
        cells[to].drawn |= kLineBottom;
    }
    // Otherwise the same cell, or diagonally through a corner: no side.
}

// How a straight line runs through the cells: level, along a row of them, or
// upright, down a column.
struct LineAxis {
    int stride;                    // from one cell to the next along the line, in the record
    int cellLength;                // a cell's pixels along the line
    int share;                     // the middle is crossed where the line covers 1 / share of them
    std::uint8_t towardsNext;      // the side towards the next cell along the line
    std::uint8_t towardsPrevious;  // and towards the one before
    std::uint8_t middle;
};
constexpr LineAxis kLevel{1, kCellWidth, 2, kLineRight, kLineLeft, devices::kLineAcross};
constexpr LineAxis kUpright{kTextColumns, kCellHeight, 3,
                            kLineBottom,  kLineTop,    devices::kLineDown};

// Records a straight line over pixels `from` to `to` (on the screen) along
// `axis`; `cells` is the record's cell of the line's row or column that the
// line's pixel 0 would be in.
void recordStraightLine(CellRecord* cells, const LineAxis& axis, int from, int to,
                        std::uint8_t colour) {
    const int first = from / axis.cellLength;
    const int last = to / axis.cellLength;
    // The cells between the first and the last: the line goes through them.
    const auto through =
        static_cast<std::uint8_t>(axis.towardsNext | axis.towardsPrevious | axis.middle);
    for (int at = first + 1; at < last; ++at) {
        cells[at * axis.stride].drawn |= through;
        cells[at * axis.stride].lineColour = colour;
    }
    // The first and the last: the sides towards the others, and the middle
    // where the line covers its share of the cell.
    const auto middle = [&axis, from, to](int at) {
        const int start = at * axis.cellLength;
        const int covered = std::min(to, start + axis.cellLength - 1) - std::max(from, start) + 1;
        return axis.share * covered >= axis.cellLength ? axis.middle : 0;
    };
    CellRecord& firstCell = cells[first * axis.stride];
    CellRecord& lastCell = cells[last * axis.stride];
    firstCell.drawn |=
        static_cast<std::uint8_t>((first < last ? axis.towardsNext : 0) | middle(first));
    lastCell.drawn |=
        static_cast<std::uint8_t>((first < last ? axis.towardsPrevious : 0) | middle(last));
    firstCell.lineColour = colour;
    lastCell.lineColour = colour;
}

}  // namespace

devices::Rgb egaColor(int code) {
    // Bits 0-2 are blue, green, red at two thirds; bits 3-5 the same at one third.
    auto channel = [code](int high, int low) {
        return static_cast<std::uint8_t>(((code >> high) & 1) * 170 + ((code >> low) & 1) * 85);
    };
    return devices::Rgb{channel(2, 5), channel(1, 4), channel(0, 3)};
}

GraphicsTextScreen::GraphicsTextScreen(devices::Display& display, devices::Speaker& speaker)
    : display_(display),
      speaker_(speaker),
      drawsPixels_(display.showsPixels()),
      image_(drawsPixels_ ? devices::ScreenImage()
                          : devices::ScreenImage(devices::ScreenImage::WithoutPixels{})) {}

bool GraphicsTextScreen::selectGraphicsMode() {
    if (!inMode_) {
        if (modeRefused_ || !display_.takeMode()) {
            modeRefused_ = true;
            return false;
        }
        inMode_ = true;
        clearRows();
        image_.palette = devices::kVgaPalette;
        cursor_ = TextCursor{};
    }
    foreground_ = devices::kWhite;
    return true;
}

void GraphicsTextScreen::setColors(int foreground, int background) {
    foreground_ = foreground & 0x0F;
    image_.palette = devices::kVgaPalette;
    image_.palette[0] = egaColor(background);
}

void GraphicsTextScreen::clearScreen() {
    clearRows();
    cursor_ = TextCursor{};
}

void GraphicsTextScreen::placeCursor(int row, int column) {
    assert(row >= 1 && row <= kTextRows && column >= 1 && column <= kTextColumns);
    cursor_ = TextCursor{row, column};
}

void GraphicsTextScreen::setInputPoint(int row, int column, bool field) {
    assert(row >= 1 && row <= kTextRows && column >= 1 && column <= kTextColumns);
    image_.record.input = devices::InputPoint{row, column, field};
}

void GraphicsTextScreen::clearInputPoint() {
    image_.record.input = devices::InputPoint{};
}

void GraphicsTextScreen::setFinishedField(std::string_view text) {
    image_.record.finishedField = text;
}

void GraphicsTextScreen::setNotice(std::string_view text) {
    image_.record.notice = text;
}

void GraphicsTextScreen::setSobrietyDate(const calendar::DateParts& date) {
    image_.record.sobrietyDate = date;
}

void GraphicsTextScreen::writeText(std::string_view text) {
    const auto length = static_cast<int>(text.size());
    if (cursor_.column + length - 1 > kTextColumns && length <= kTextColumns) {
        endLine();
    }
    for (const char c : text) {
        drawCell(static_cast<std::uint8_t>(c));
        if (++cursor_.column > kTextColumns) {
            endLine();
        }
    }
}

void GraphicsTextScreen::drawCell(std::uint8_t code) {
    const int row = cursor_.row;
    const auto colour = static_cast<std::uint8_t>(foreground_);
    // The whole cell rewritten in the record: the character in its ink, no
    // line or mark left in it, and none crossing into it.
    const int index = devices::ScreenRecord::index(row, cursor_.column);
    CellRecord& cell = image_.record.cells[index];
    if ((cell.drawn & devices::kLineSides) != 0) {
        // The rows above and below change too where their cells lose a side.
        const std::uint8_t sides = cell.drawn;
        eraseSharedSides(image_.record.cells.data(), index);
        touch(((sides & kLineTop) != 0 ? std::uint32_t{1} << (row - 2) : 0) |
              ((sides & kLineBottom) != 0 ? std::uint32_t{1} << row : 0));
    }
    cell = CellRecord{code, colour, 0, 0};
    touch(std::uint32_t{1} << (row - 1));
    if (!drawsPixels_) {
        return;
    }
    // The glyph's pixels in the ink, the rest of the cell 0, row by row from
    // the top.
    const Glyph& glyph = kGlyphs[code];
    const int left = (cursor_.column - 1) * kCellWidth;
    const int top = (row - 1) * kCellHeight;
    for (int y = 0; y < kCellHeight; ++y) {
        const auto& set = kRowPixels[glyph[y]];
        std::array<std::uint8_t, kCellWidth> row{};
        for (int x = 0; x < kCellWidth; ++x) {
            row[x] = set[x] != 0 ? colour : 0;
        }
        std::copy(row.begin(), row.end(), image_.pixels.begin() + (top + y) * kScreenWidth + left);
    }
}

void GraphicsTextScreen::endLine() {
    if (cursor_.row > kLastScrollFreeRow) {
        scrollUp();
        cursor_ = TextCursor{kTextRows - 1, 1};
        return;
    }
    cursor_ = TextCursor{cursor_.row + 1, 1};
}

void GraphicsTextScreen::scrollUp() {
    // Rows 2-29 move to rows 1-28; row 29 is blanked; row 30 stays.
    if (drawsPixels_) {
        constexpr int rowPixels = kScreenWidth * kCellHeight;
        auto pixels = image_.pixels.begin();
        std::copy(pixels + rowPixels, pixels + (kTextRows - 1) * rowPixels, pixels);
        std::fill(pixels + (kTextRows - 2) * rowPixels, pixels + (kTextRows - 1) * rowPixels, 0);
    }
    devices::ScreenRecord& record = image_.record;
    auto cells = record.cells.begin();
    std::copy(cells + kTextColumns, cells + (kTextRows - 1) * kTextColumns, cells);
    blankRecordRow(record, kTextRows - 2);
    // The sides that faced a row no longer beside them: above row 1, and on
    // either side of the blank row 29.
    for (int column = 0; column < kTextColumns; ++column) {
        clearBits(record.cells[column].drawn, kLineTop);
        clearBits(record.cells[(kTextRows - 3) * kTextColumns + column].drawn, kLineBottom);
        clearBits(record.cells[(kTextRows - 1) * kTextColumns + column].drawn, kLineTop);
    }
    devices::InputPoint& input = record.input;
    if (input.row == 1) {
        input = devices::InputPoint{};
    } else if (input.row > 1 && input.row < kTextRows) {
        --input.row;
    }
    markChanged(0, (kTextRows - 1) * kCellHeight - 1);
    // Row 30's pixels stay, but its cells lose the sides they shared with row 29.
    image_.changedRows |= std::uint32_t{1} << (kTextRows - 1);
}

void GraphicsTextScreen::markChanged(int top, int bottom) {
    for (int row = top / kCellHeight; row <= bottom / kCellHeight; ++row) {
        touch(std::uint32_t{1} << row);
    }
}

void GraphicsTextScreen::clearRows() {
    // Only the rows not blank already are written, and so marked as changed.
    for (int row = 0; row < kTextRows; ++row) {
        const std::uint32_t bit = std::uint32_t{1} << row;
        if ((blankRows_ & bit) != 0) {
            continue;
        }
        if (drawsPixels_) {
            const auto rowPixels = image_.pixels.begin() + row * kScreenWidth * kCellHeight;
            std::fill(rowPixels, rowPixels + kScreenWidth * kCellHeight, 0);
        }
        blankRecordRow(image_.record, row);
        image_.changedRows |= bit;
    }
    image_.record.input = devices::InputPoint{};
    image_.record.sobrietyDate.reset();
    blankRows_ = devices::ScreenImage::kEveryRow;
}

void GraphicsTextScreen::setPixel(int x, int y, int colour) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) {
        if (drawsPixels_) {
            image_.pixels[y * kScreenWidth + x] = static_cast<std::uint8_t>(colour);
        }
        touch(std::uint32_t{1} << (y / kCellHeight));
    }
}

void GraphicsTextScreen::drawLine(int x1, int y1, int x2, int y2, int colour) {
    const auto ink = static_cast<std::uint8_t>(colour & 0x0F);
    if (y1 == y2) {
        // A row of pixels (a single pixel too), clipped to the screen.
        if (y1 < 0 || y1 >= kScreenHeight) {
            return;
        }
        const int from = std::max(std::min(x1, x2), 0);
        const int to = std::min(std::max(x1, x2), kScreenWidth - 1);
        if (from <= to) {
            if (drawsPixels_) {
                std::uint8_t* row = &image_.pixels[y1 * kScreenWidth];
                std::fill(row + from, row + to + 1, ink);
            }
            recordStraightLine(image_.record.cells.data() + (y1 / kCellHeight) * kTextColumns,
                               kLevel, from, to, ink);
            markChanged(y1, y1);
        }
        return;
    }
    if (x1 == x2) {
        // A column of pixels, clipped to the screen.
        if (x1 < 0 || x1 >= kScreenWidth) {
            return;
        }
        const int from = std::max(std::min(y1, y2), 0);
        const int to = std::min(std::max(y1, y2), kScreenHeight - 1);
        for (int y = from; drawsPixels_ && y <= to; ++y) {
            image_.pixels[y * kScreenWidth + x1] = ink;
        }
        if (from <= to) {
            recordStraightLine(image_.record.cells.data() + x1 / kCellWidth, kUpright, from, to,
                               ink);
            markChanged(from, to);
        }
        return;
    }
    // Any other line: one pixel per step along the longer axis, the other
    // coordinate rounded to the nearest pixel (half away from zero).
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    CellRecord* const cells = image_.record.cells.data();
    int previous = -1;  // the cell of the last step's pixel, when it was on the screen
    for (int i = 0; i <= steps; ++i) {
        // Rounded division of delta * i by steps, half away from zero.
        auto along = [steps, i](int delta) {
            const long long scaled = static_cast<long long>(delta) * i * 2;
            const long long rounded = scaled >= 0 ? (scaled + steps) / (2LL * steps)
                                                  : -((-scaled + steps) / (2LL * steps));
            return static_cast<int>(rounded);
        };
        const int x = x1 + along(dx);
        const int y = y1 + along(dy);
        setPixel(x, y, ink);
        if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) {
            previous = -1;
            continue;
        }
        const int cell = (y / kCellHeight) * kTextColumns + x / kCellWidth;
        if (previous >= 0) {
            recordStep(cells, previous, cell);
        }
        cells[cell].lineColour = ink;
        previous = cell;
    }
}

void GraphicsTextScreen::drawCircle(int x, int y, int radius) {
    // The mark, in the cell that holds the centre.
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) {
        image_.record.cells[(y / kCellHeight) * kTextColumns + x / kCellWidth].drawn |=
            devices::kCircleMark;
        touch(std::uint32_t{1} << (y / kCellHeight));
    }
    // Midpoint circle: each point of one octant mirrored into all eight.
    int dx = radius;
    int dy = 0;
    int error = 1 - radius;
    while (dx >= dy) {
        for (const auto& [px, py] : {std::pair{dx, dy}, std::pair{dy, dx}}) {
            setPixel(x + px, y + py, foreground_);
            setPixel(x - px, y + py, foreground_);
            setPixel(x + px, y - py, foreground_);
            setPixel(x - px, y - py, foreground_);
        }
        ++dy;
        if (error < 0) {
            error += 2 * dy + 1;
        } else {
            --dx;
            error += 2 * (dy - dx) + 1;
        }
    }
}

void writeLine(GraphicsTextScreen& screen, int row, int column, std::string_view text) {
    screen.placeCursor(row, column);
    screen.writeText(text);
    screen.endLine();
}

void GraphicsTextScreen::present() {
    if (inMode_) {
        display_.present(image_);
        image_.changedRows = 0;
        image_.record.finishedField.clear();
        image_.record.notice.clear();
    }
}

void GraphicsTextScreen::beep() {
    present();
    speaker_.beep();
}

void GraphicsTextScreen::restoreDisplay() {
    image_.palette = devices::kVgaPalette;
    display_.giveBack();
    inMode_ = false;
}

}  // namespace daywell::surface

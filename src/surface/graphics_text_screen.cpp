#include "surface/graphics_text_screen.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "devices/colours.hpp"
#include "surface/pc_font.hpp"

namespace daywell::surface {

using devices::kCellHeight;
using devices::kCellWidth;
using devices::kScreenHeight;
using devices::kScreenWidth;
using devices::kTextColumns;
using devices::kTextRows;

namespace {

constexpr std::uint8_t kBlankCell = ' ';
constexpr int kLastScrollFreeRow = 28;

static_assert(kCellWidth == 8, "a glyph row is one byte: eight pixels");

// Each byte a glyph row can hold as its eight pixels, read as one 64-bit
// word: byte 0xFF where the bit is set, 0 where it is not, the leftmost pixel
// (bit 0x80) first in memory. A row is drawn as this mask and'ed with the ink
// in every byte.
constexpr std::array<std::uint64_t, 256> kRowMasks = [] {
    std::array<std::uint64_t, 256> masks{};
    for (int bits = 0; bits < 256; ++bits) {
        for (int x = 0; x < kCellWidth; ++x) {
            if ((bits & (0x80 >> x)) != 0) {
                const int byte =
                    std::endian::native == std::endian::little ? x : kCellWidth - 1 - x;
                masks[bits] |= std::uint64_t{0xFF} << (8 * byte);
            }
        }
    }
    return masks;
}();

}  // namespace

devices::Rgb egaColor(int code) {
    // Bits 0-2 are blue, green, red at two thirds; bits 3-5 the same at one third.
    auto channel = [code](int high, int low) {
        return static_cast<std::uint8_t>(((code >> high) & 1) * 170 + ((code >> low) & 1) * 85);
    };
    return devices::Rgb{channel(2, 5), channel(1, 4), channel(0, 3)};
}

GraphicsTextScreen::GraphicsTextScreen(devices::Display& display, devices::Speaker& speaker)
    : display_(display), speaker_(speaker) {
    image_.cells.fill(kBlankCell);
}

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
    const font::Glyph& glyph = font::kGlyphs[code];
    const int left = (cursor_.column - 1) * kCellWidth;
    const int top = (cursor_.row - 1) * kCellHeight;
    // The ink in each of the eight bytes of a row.
    const std::uint64_t ink = static_cast<std::uint64_t>(foreground_) * 0x0101010101010101ULL;
    const std::uint64_t* const masks = kRowMasks.data();
    const std::uint8_t* const bits = glyph.data();
    std::uint8_t* line = image_.pixels.data() + top * kScreenWidth + left;
    // Sixteen stores, unrolled: no loop test left to count under coverage.
#pragma GCC unroll 16
    for (int y = 0; y < kCellHeight; ++y, line += kScreenWidth) {
        const std::uint64_t row = masks[bits[y]] & ink;
        std::memcpy(line, &row, sizeof row);
    }
    image_.cells[(cursor_.row - 1) * kTextColumns + (cursor_.column - 1)] = code;
    touch(std::uint32_t{1} << (cursor_.row - 1));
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
    constexpr int rowPixels = kScreenWidth * kCellHeight;
    auto pixels = image_.pixels.begin();
    std::copy(pixels + rowPixels, pixels + (kTextRows - 1) * rowPixels, pixels);
    std::fill(pixels + (kTextRows - 2) * rowPixels, pixels + (kTextRows - 1) * rowPixels, 0);
    auto cells = image_.cells.begin();
    std::copy(cells + kTextColumns, cells + (kTextRows - 1) * kTextColumns, cells);
    std::fill(cells + (kTextRows - 2) * kTextColumns, cells + (kTextRows - 1) * kTextColumns,
              kBlankCell);
    markChanged(0, (kTextRows - 1) * kCellHeight - 1);
}

void GraphicsTextScreen::markChanged(int top, int bottom) {
    const int first = top / kCellHeight;
    const int last = bottom / kCellHeight;
    // Rows first to last: the bits below last + 1 without those below first.
    const std::uint32_t upToLast =
        last + 1 >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << (last + 1)) - 1;
    touch(upToLast & ~((std::uint32_t{1} << first) - 1));
}

void GraphicsTextScreen::touch(std::uint32_t rows) {
    image_.changedRows |= rows;
    blankRows_ &= ~rows;
}

void GraphicsTextScreen::clearRows() {
    constexpr std::size_t kRowPixels = std::size_t{kScreenWidth} * kCellHeight;
    for (int row = 0; row < kTextRows; ++row) {
        const std::uint32_t bit = std::uint32_t{1} << row;
        if ((blankRows_ & bit) == 0) {
            std::memset(image_.pixels.data() + row * kRowPixels, 0, kRowPixels);
            std::memset(image_.cells.data() + row * kTextColumns, kBlankCell, kTextColumns);
            image_.changedRows |= bit;
        }
    }
    blankRows_ = devices::ScreenImage::kEveryRow;
}

void GraphicsTextScreen::setPixel(int x, int y, int colour) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) {
        image_.pixels[y * kScreenWidth + x] = static_cast<std::uint8_t>(colour);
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
            std::uint8_t* row = &image_.pixels[y1 * kScreenWidth];
            std::fill(row + from, row + to + 1, ink);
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
        for (int y = from; y <= to; ++y) {
            image_.pixels[y * kScreenWidth + x1] = ink;
        }
        if (from <= to) {
            markChanged(from, to);
        }
        return;
    }
    // Any other line: one pixel per step along the longer axis, the other
    // coordinate rounded to the nearest pixel (half away from zero).
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    for (int i = 0; i <= steps; ++i) {
        // Rounded division of delta * i by steps, half away from zero.
        auto along = [steps, i](int delta) {
            const long long scaled = static_cast<long long>(delta) * i * 2;
            const long long rounded = scaled >= 0 ? (scaled + steps) / (2LL * steps)
                                                  : -((-scaled + steps) / (2LL * steps));
            return static_cast<int>(rounded);
        };
        setPixel(x1 + along(dx), y1 + along(dy), ink);
    }
}

void GraphicsTextScreen::drawCircle(int x, int y, int radius) {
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

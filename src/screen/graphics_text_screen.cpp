/*
 * Builds the whole screen in memory, colour numbers in image_.pixels beside character codes in
 * image_.cells, and hands it to the display in present(). Text runs from writeText through
 * drawCell at cursor_, with endLine moving down or scrolling; lines and circles go through
 * setPixel and change pixels alone. Drawing stays unseen until present() or beep() runs, and
 * selectGraphicsMode must have succeeded first, or present() does nothing.
 */
#include "screen/graphics_text_screen.hpp"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "devices/colours.hpp"
#include "screen/pc_font.hpp"

namespace daywell::screen {

using devices::kCellHeight;
using devices::kCellWidth;
using devices::kScreenHeight;
using devices::kScreenWidth;
using devices::kTextColumns;
using devices::kTextRows;

namespace {

constexpr std::uint8_t kBlankCell = ' ';
// Ending a line on row 28 or above moves the cursor down; on row 29 or 30 it scrolls.
constexpr int kLastScrollFreeRow = 28;

}  // namespace

devices::Rgb egaColor(int code) {
    // Bits 0-2 are blue, green, red at two thirds; bits 3-5 the same at one third.
    auto channel = [code](int high, int low) {
        // Both bits together give 255. Code 20 (binary 010100) has red's high bit and green's low
        // one: 170, 85, 0.
        return static_cast<std::uint8_t>(((code >> high) & 1) * 170 + ((code >> low) & 1) * 85);
    };
    return devices::Rgb{channel(2, 5), channel(1, 4), channel(0, 3)};
}

GraphicsTextScreen::GraphicsTextScreen(devices::Display& display, devices::Speaker& speaker)
    : display_(display), speaker_(speaker) {
    image_.cells.fill(kBlankCell);
}

bool GraphicsTextScreen::selectGraphicsMode() {
    // While the mode is held, another call keeps the picture and cursor and resets just the
    // foreground to white, so callers set their colours after it. A refusal sticks: modeRefused_
    // keeps later calls from asking the display again.
    if (!inMode_) {
        if (modeRefused_ || !display_.takeMode()) {
            modeRefused_ = true;
            return false;
        }
        inMode_ = true;
        image_.pixels.fill(0);
        image_.cells.fill(kBlankCell);
        image_.palette = devices::kVgaPalette;
        cursor_ = TextCursor{};
    }
    foreground_ = devices::kWhite;
    return true;
}

void GraphicsTextScreen::setColors(int foreground, int background) {
    foreground_ = foreground & 0x0F;
    image_.palette = devices::kVgaPalette;
    // Blank pixels hold 0, so changing this palette entry also recolours the background already
    // drawn.
    image_.palette[0] = egaColor(background);
}

void GraphicsTextScreen::clearScreen() {
    image_.pixels.fill(0);
    image_.cells.fill(kBlankCell);
    cursor_ = TextCursor{};
}

void GraphicsTextScreen::placeCursor(int row, int column) {
    assert(row >= 1 && row <= kTextRows && column >= 1 && column <= kTextColumns);
    cursor_ = TextCursor{row, column};
}

void GraphicsTextScreen::writeText(std::string_view text) {
    const auto length = static_cast<int>(text.size());
    // Text that fits a row but not the rest of this one moves down whole: ten characters at column
    // 75 would reach 84. At column 71 they end on 80 and stay, but the loop then ends the line
    // itself, so a caller's own endLine goes one row further.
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
    const auto ink = static_cast<std::uint8_t>(foreground_);
    for (int y = 0; y < kCellHeight; ++y) {
        std::uint8_t* line = &image_.pixels[(top + y) * kScreenWidth + left];
        for (int x = 0; x < kCellWidth; ++x) {
            // The high bit is the leftmost pixel. Clear bits write 0, so text wipes out any line
            // that crosses its cell.
            line[x] = (glyph[y] & (0x80 >> x)) != 0 ? ink : 0;
        }
    }
    image_.cells[(cursor_.row - 1) * kTextColumns + (cursor_.column - 1)] = code;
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
    // Source and target overlap, which std::copy allows because the target starts first. Pixels
    // and cells move by the same rows, or they would disagree.
    auto pixels = image_.pixels.begin();
    std::copy(pixels + rowPixels, pixels + (kTextRows - 1) * rowPixels, pixels);
    std::fill(pixels + (kTextRows - 2) * rowPixels, pixels + (kTextRows - 1) * rowPixels, 0);
    auto cells = image_.cells.begin();
    std::copy(cells + kTextColumns, cells + (kTextRows - 1) * kTextColumns, cells);
    std::fill(cells + (kTextRows - 2) * kTextColumns, cells + (kTextRows - 1) * kTextColumns,
              kBlankCell);
}

void GraphicsTextScreen::setPixel(int x, int y, int colour) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) {
        image_.pixels[y * kScreenWidth + x] = static_cast<std::uint8_t>(colour);
    }
}

void GraphicsTextScreen::drawLine(int x1, int y1, int x2, int y2, int colour) {
    // The usual digital line: one pixel per step along the longer axis, the
    // other coordinate rounded to the nearest pixel.
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const int ink = colour & 0x0F;
    if (steps == 0) {
        setPixel(x1, y1, ink);
        return;
    }
    for (int i = 0; i <= steps; ++i) {
        // Rounded division of dx * i by steps, half away from zero.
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
    // The sign of error decides whether dx stays or shrinks. Radius 3 visits (3,0), (3,1) and
    // (2,2), then stops as dy passes dx.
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
    }
}

void GraphicsTextScreen::beep() {
    // The picture goes out first, so what was drawn before the beep is on show when it sounds.
    present();
    speaker_.beep();
}

// Clearing inMode_ makes the next selectGraphicsMode ask for the mode again, unless a refusal
// stands, and start from a blank picture.
void GraphicsTextScreen::restoreDisplay() {
    image_.palette = devices::kVgaPalette;
    display_.giveBack();
    inMode_ = false;
}

}  // namespace daywell::screen

/*
 * Checks a ScreenImage through its character record or its pixels, changing neither. Text is
 * addressed by 1-based cells, pixels by 0-based coordinates with inclusive edges, and cellRect
 * turns the first into the second for countPixels. No state is kept between calls.
 */
#include "testing/screen_reader.hpp"

#include <cassert>

#include "surface/pc_font.hpp"

namespace daywell::testing {

using devices::kScreenHeight;
using devices::kScreenWidth;
using devices::kTextColumns;
using devices::kTextRows;

std::string cellText(const devices::ScreenImage& image, int row, int column, int length) {
    // A length of 0 passes and gives an empty string.
    assert(row >= 1 && row <= kTextRows && column >= 1 && column + length - 1 <= kTextColumns);
    std::string out;
    for (int c = column; c < column + length; ++c) {
        out += static_cast<char>(image.record.character(row, c));
    }
    return out;
}

std::string rowText(const devices::ScreenImage& image, int row) {
    return cellText(image, row, 1, kTextColumns);
}

std::string screenText(const devices::ScreenImage& image) {
    std::string out;
    for (int row = 1; row <= kTextRows; ++row) {
        for (int column = 1; column <= kTextColumns; ++column) {
            // Characters outside ASCII take several bytes here, so a line can exceed 80 bytes.
            out += surface::utf8(image.record.character(row, column));
        }
        out += '\n';
    }
    return out;
}

int countPixels(const devices::ScreenImage& image, int colour, int left, int top, int right,
                int bottom) {
    int count = 0;
    // Reversed edges count nothing; coordinates are not clipped to the screen.
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            count += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

int countPixels(const devices::ScreenImage& image, int colour) {
    return countPixels(image, colour, 0, 0, kScreenWidth - 1, kScreenHeight - 1);
}

CellRect cellRect(int row, int column, int lastRow, int lastColumn) {
    // Row 2, column 3 alone gives left 16, top 16, right 23, bottom 31.
    return CellRect{8 * (column - 1), 16 * (row - 1), 8 * lastColumn - 1, 16 * lastRow - 1};
}

CellRect cellRect(int row, int column) {
    return cellRect(row, column, row, column);
}

int countPixels(const devices::ScreenImage& image, int colour, const CellRect& rect) {
    return countPixels(image, colour, rect.left, rect.top, rect.right, rect.bottom);
}

devices::Rgb shownColour(const devices::ScreenImage& image, int x, int y) {
    // The mask keeps the palette index within 0 to 15.
    return image.palette[image.pixel(x, y) & 0x0F];
}

}  // namespace daywell::testing

// The one reader of a ScreenImage for tests, tools and fuzzers: the text its
// record holds and the pixels it shows, read straight from the image the
// program presented, never from the code that drew it.
#pragma once

#include <cstdint>
#include <string>

#include "devices/devices.hpp"

namespace daywell::testing {

// `length` characters of `row` from `column` on (1-based), as code page 437
// bytes, as the record holds them. Precondition: the cells lie on the screen.
std::string cellText(const devices::ScreenImage& image, int row, int column, int length);
// The whole of row `row`, 80 characters.
std::string rowText(const devices::ScreenImage& image, int row);
// The 30 rows as UTF-8 lines, each ended by a line feed: what the screen reads as.
std::string screenText(const devices::ScreenImage& image);

// Pixels of palette index `colour` with left <= x <= right, top <= y <= bottom.
int countPixels(const devices::ScreenImage& image, int colour, int left, int top, int right,
                int bottom);
// Pixels of palette index `colour` on the whole screen.
int countPixels(const devices::ScreenImage& image, int colour);

// The pixel rectangle of text cells: rows `row` to `lastRow`, columns
// `column` to `lastColumn`, all 1-based.
struct CellRect {
    int left, top, right, bottom;
};
CellRect cellRect(int row, int column, int lastRow, int lastColumn);
CellRect cellRect(int row, int column);
int countPixels(const devices::ScreenImage& image, int colour, const CellRect& rect);

// The colour of pixel (x, y) as the display shows it, through the image's palette.
devices::Rgb shownColour(const devices::ScreenImage& image, int x, int y);

}  // namespace daywell::testing

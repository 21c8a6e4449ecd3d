// What both screens share: the green frame, the heading and the credit line.
#pragma once

#include <string_view>

#include "surface/graphics_text_screen.hpp"

namespace daywell::screens {

// The credit line at the foot of both screens: 44 characters from column 19 of
// row 28. Its 21st character, in column 39, sits inside the circle mark, so the
// "c" there reads as a copyright sign.
inline constexpr std::string_view creditText = "One day at a time.  c 2026 the Daywell team.";

// The small circle drawn over the credit line's 21st character, around the
// middle of its cell (row 28, column 39).
struct CircleMark {
    int x;
    int y;
    int radius;
};
inline constexpr CircleMark circleMark{307, 440, 6};

// The green frame 8 pixels inside the display's edges, and the heading on row 3.
void drawFrameAndHeading(surface::GraphicsTextScreen& screen);

// The credit line, then the circle mark over its 21st character.
void drawCreditLine(surface::GraphicsTextScreen& screen);

}  // namespace daywell::screens

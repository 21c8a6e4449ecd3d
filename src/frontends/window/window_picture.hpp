// How the 640 x 480 picture fills the window: at the largest whole-number scale
// that fits, each picture pixel an exact square, centred on black.
#pragma once

#include <cstdint>

#include "devices/devices.hpp"

namespace daywell::frontends::window {

// The largest whole-number scale at which the picture fits `width` x `height`
// screen pixels; 1 when not even that fits.
int fittingScale(int width, int height);

struct Placement {
    int scale = 1;
    int left = 0;  // screen pixel of the picture's left edge
    int top = 0;   // screen pixel of the picture's top edge
};

// The picture at its fitting scale in a window of `width` x `height`, centred.
// A window smaller than the picture shows its middle.
Placement placePicture(int width, int height);

// Draws the window's whole content into `target`: `width` x `height` pixels
// as 0x00RRGGBB, `pitch` pixels from one row to the next. The picture at
// `placement`, in the colours of the image's palette, and black around it.
void drawWindowContent(const devices::ScreenImage& image, const Placement& placement,
                       std::uint32_t* target, int width, int height, int pitch);

// Draws only the picture's text rows `rows` (bit r - 1 for text row r, its 16
// pixel rows) into `target`, as drawWindowContent draws them; every other
// pixel of `target` is left as it is. Each pixel row of the picture is
// converted once, and copied into the window rows below it that repeat it.
void drawPictureRows(const devices::ScreenImage& image, const Placement& placement,
                     std::uint32_t rows, std::uint32_t* target, int width, int height, int pitch);

// The part of the window that the text rows `first` to `last` (1 to 30) of
// the picture cover, clipped to the window; empty (height 0) when none shows.
struct WindowArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
WindowArea textRowsArea(const Placement& placement, int first, int last, int width, int height);

}  // namespace daywell::frontends::window

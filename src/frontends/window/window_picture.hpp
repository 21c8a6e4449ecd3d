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

}  // namespace daywell::frontends::window

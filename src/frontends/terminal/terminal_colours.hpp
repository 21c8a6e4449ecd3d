// Which terminal colours show the palette's colours.
//
// Where the terminal takes 24-bit colours, each colour is given exactly. Where
// it can redefine colours and has room beyond its standard sixteen, the
// palette's colours are defined exactly in slots 16 and up (the terminal puts
// its own colours back at the end). Otherwise each colour shows as the nearest
// of the terminal's standard sixteen, the bright eight as bold where the
// terminal has only eight.
#pragma once

#include <array>

#include "devices/devices.hpp"

namespace daywell::frontends {

struct TerminalColours {
    int colours = 0;  // how many colours the terminal has; 0 for none
    bool canRedefine = false;
    bool direct = false;  // colours are given as 0xRRGGBB values
};

struct ColourChoice {
    int number = 0;         // the terminal's colour number
    bool bold = false;      // shown bold, for a bright colour on eight colours
    bool redefine = false;  // set `number` to `rgb` first
    devices::Rgb rgb;
};

using ColourPlan = std::array<ColourChoice, 16>;

// The terminal's colour number of the standard colour nearest to `rgb`, in the
// terminal's order (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan,
// 7 white, then the bright ones 8 to 15).
int nearestStandardColour(const devices::Rgb& rgb);

ColourPlan planColours(const devices::Palette& palette, const TerminalColours& terminal);

// A channel value 0 to 255 on the 0 to 1000 scale of colour redefinition.
int channelPermille(std::uint8_t value);

}  // namespace daywell::frontends

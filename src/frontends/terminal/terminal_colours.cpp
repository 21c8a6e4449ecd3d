/*
 * Plans how a terminal shows sixteen palette entries, choosing between direct values, redefined
 * slots and nearest standard colours by what the terminal can do. Nearness is measured against the
 * fixed VGA palette, whatever shades the terminal really uses.
 */
#include "frontends/terminal/terminal_colours.hpp"

namespace daywell::frontends {

namespace {

constexpr int kStandardColours = 16;
constexpr int kFirstFreeSlot = 16;
constexpr int kBrightOffset = 8;

// The standard sixteen in the terminal's order, as the VGA shows them.
constexpr std::array<int, kStandardColours> kTerminalOrder = {0, 4,  2,  6,  1, 5,  3,  7,
                                                              8, 12, 10, 14, 9, 13, 11, 15};

int distance(const devices::Rgb& a, const devices::Rgb& b) {
    const int red = a.red - b.red;
    const int green = a.green - b.green;
    const int blue = a.blue - b.blue;
    // The squared distance orders colours as the true one would, so no root is taken.
    return red * red + green * green + blue * blue;
}

}  // namespace

int nearestStandardColour(const devices::Rgb& rgb) {
    int best = 0;
    for (int number = 1; number < kStandardColours; ++number) {
        // Terminal number 1 is compared through VGA entry 4. On a tie the lower number stays.
        if (distance(rgb, devices::kVgaPalette[kTerminalOrder[number]]) <
            distance(rgb, devices::kVgaPalette[kTerminalOrder[best]])) {
            best = number;
        }
    }
    return best;
}

ColourPlan planColours(const devices::Palette& palette, const TerminalColours& terminal) {
    ColourPlan plan;
    for (int index = 0; index < kStandardColours; ++index) {
        const devices::Rgb& rgb = palette[index];
        ColourChoice& choice = plan[index];
        choice.rgb = rgb;
        if (terminal.direct) {
            choice.number = rgb.red << 16 | rgb.green << 8 | rgb.blue;
        } else if (terminal.canRedefine && terminal.colours >= kFirstFreeSlot + kStandardColours) {
            // Entry 5 takes slot 21; requiring 32 colours keeps the last slot, 31, in range.
            choice.number = kFirstFreeSlot + index;
            choice.redefine = true;
        } else {
            choice.number = nearestStandardColour(rgb);
            // With eight colours, 9 becomes 1 in bold.
            if (choice.number >= kBrightOffset && terminal.colours < kStandardColours) {
                choice.number -= kBrightOffset;
                choice.bold = true;
            }
        }
    }
    return plan;
}

int channelPermille(std::uint8_t value) {
    // Adding 127 rounds to the nearest: 128 gives 502, not 501.
    return (value * 1000 + 127) / 255;
}

}  // namespace daywell::frontends

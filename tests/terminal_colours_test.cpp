// The terminal colours that show the palette: exact where the terminal can
// take or define them, the nearest standard colour otherwise.
#include "frontends/terminal/terminal_colours.hpp"

#include <gtest/gtest.h>

namespace {

using daywell::devices::kVgaPalette;
using daywell::devices::Rgb;
using daywell::frontends::channelPermille;
using daywell::frontends::nearestStandardColour;
using daywell::frontends::planColours;
using daywell::frontends::TerminalColours;

constexpr int kGreen = 2;
constexpr int kCyan = 3;
constexpr int kLightGreen = 10;

TEST(TerminalColoursTest, NearestStandardColourInTheTerminalsNumbering) {
    // Terminals number their colours black, red, green, yellow, blue,
    // magenta, cyan, white; the VGA palette numbers blue first.
    struct Case {
        Rgb rgb;
        int number;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0},     {{0, 170, 0}, 2},     {{0, 170, 170}, 6},   {{0, 0, 170}, 4},
        {{170, 0, 0}, 1},   {{170, 85, 0}, 3},    {{85, 255, 85}, 10},  {{255, 255, 255}, 15},
        {{10, 160, 20}, 2}, {{120, 120, 120}, 8}, {{200, 190, 180}, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nearestStandardColour(c.rgb), c.number)
            << int{c.rgb.red} << "," << int{c.rgb.green} << "," << int{c.rgb.blue};
    }
}

TEST(TerminalColoursTest, PlanForEachKindOfTerminal) {
    // Eight colours: the standard ones, bright ones bold.
    const auto eight = planColours(kVgaPalette, TerminalColours{8, false, false});
    EXPECT_EQ(eight[kGreen].number, 2);
    EXPECT_EQ(eight[kCyan].number, 6);
    EXPECT_FALSE(eight[kCyan].bold);
    EXPECT_EQ(eight[kLightGreen].number, 2);
    EXPECT_TRUE(eight[kLightGreen].bold);

    // 256 fixed colours: none of them is VGA's 170, so the standard ones.
    const auto fixed = planColours(kVgaPalette, TerminalColours{256, false, false});
    EXPECT_EQ(fixed[kCyan].number, 6);
    EXPECT_EQ(fixed[kLightGreen].number, 10);
    EXPECT_FALSE(fixed[kLightGreen].bold);
    EXPECT_FALSE(fixed[kCyan].redefine);

    // Colours that can be defined: the exact ones, beyond the standard sixteen.
    const auto defined = planColours(kVgaPalette, TerminalColours{256, true, false});
    EXPECT_EQ(defined[kCyan].number, 16 + kCyan);
    EXPECT_TRUE(defined[kCyan].redefine);
    EXPECT_EQ(defined[kCyan].rgb, (Rgb{0, 170, 170}));
    // ... but not over the standard ones themselves.
    EXPECT_FALSE(planColours(kVgaPalette, TerminalColours{16, true, false})[kCyan].redefine);

    // 24-bit colours: the value itself.
    const auto direct = planColours(kVgaPalette, TerminalColours{0x1000000, false, true});
    EXPECT_EQ(direct[kGreen].number, 0x00AA00);
    EXPECT_EQ(direct[kCyan].number, 0x00AAAA);
    EXPECT_EQ(direct[0].number, 0);
}

TEST(TerminalColoursTest, ChannelsOnTheScaleOfAThousand) {
    EXPECT_EQ(channelPermille(0), 0);
    EXPECT_EQ(channelPermille(85), 333);
    EXPECT_EQ(channelPermille(170), 667);
    EXPECT_EQ(channelPermille(255), 1000);
}

}  // namespace

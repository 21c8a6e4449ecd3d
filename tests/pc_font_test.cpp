// The embedded font is the standard PC character set, mapped to Unicode.
#include "surface/pc_font.hpp"

#include <gtest/gtest.h>

namespace {

using daywell::surface::kGlyphs;
using daywell::surface::kUnicode;

// Each row of a glyph is a byte with one bit per pixel, so 0xFF is a row with no gap.
TEST(Font, FullBlockFillsItsWholeCell) {
    for (const auto row : kGlyphs[219]) {
        EXPECT_EQ(row, 0xFF);
    }
    EXPECT_EQ(kUnicode[219], U'\u2588');
    EXPECT_EQ(daywell::surface::utf8(219), "\u2588");
}

TEST(Font, SpaceIsBlankAndLettersHaveInk) {
    for (const auto row : kGlyphs[' ']) {
        EXPECT_EQ(row, 0);
    }
    // Counts the set pixels over all rows; the loose floor of 10 shows the letter is drawn without
    // pinning its shape.
    int ink = 0;
    for (const auto row : kGlyphs['A']) {
        ink += __builtin_popcount(row);
    }
    EXPECT_GT(ink, 10);
}

// Codes 32 to 126 must also encode as a single byte equal to the code, so ASCII text passes
// through unchanged.
TEST(Font, PrintableAsciiMapsToItself) {
    for (int code = 32; code < 127; ++code) {
        EXPECT_EQ(kUnicode[code], static_cast<char32_t>(code)) << "code " << code;
        EXPECT_EQ(daywell::surface::utf8(static_cast<std::uint8_t>(code)),
                  std::string(1, static_cast<char>(code)));
    }
}

TEST(Font, LineDrawingCodesMapToBoxDrawing) {
    EXPECT_EQ(kUnicode[196], U'\u2500');  // horizontal
    EXPECT_EQ(kUnicode[179], U'\u2502');  // vertical
    EXPECT_EQ(kUnicode[218], U'\u250C');  // top left corner
}

}  // namespace

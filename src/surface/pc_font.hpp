// The standard 8 x 16 PC character set (code page 437), compiled into the
// binary at build time from the console font of Debian's console-data package.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace daywell::font {

// One glyph: 16 rows from the top, the leftmost pixel in the highest bit.
using Glyph = std::array<std::uint8_t, 16>;

extern const std::array<Glyph, 256> kGlyphs;
// The Unicode character each code stands for (219, the full block, is U+2588).
extern const std::array<char32_t, 256> kUnicode;

// The UTF-8 text of code page 437 character `code`.
std::string utf8(std::uint8_t code);

}  // namespace daywell::font

// The standard 8 x 16 PC character set (code page 437), and its Unicode.
//
// Compiled into the binary at build time from the console font of Debian's
// console-data package.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace daywell::surface {

// One glyph: 16 rows from the top, the leftmost pixel in the highest bit.
using Glyph = std::array<std::uint8_t, 16>;

extern const std::array<Glyph, 256> kGlyphs;
// The Unicode character each code stands for (219, the full block, is U+2588).
extern const std::array<char32_t, 256> kUnicode;

// Appends the UTF-8 bytes of the Unicode character `character` to `out`.
inline void appendUtf8(std::string& out, char32_t character) {
    const auto c = static_cast<std::uint32_t>(character);
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The UTF-8 text of code page 437 character `code`.
std::string utf8(std::uint8_t code);

// The sign a letter reads as when the screen's circle mark is over its cell:
// U+00A9 for c or C, U+00AE for r or R; U'\0' for any other code, which reads
// as itself.
constexpr char32_t circledSign(std::uint8_t code) {
    switch (code) {
        case 'c':
        case 'C':
            return U'\u00A9';
        case 'r':
        case 'R':
            return U'\u00AE';
        default:
            return U'\0';
    }
}

}  // namespace daywell::surface

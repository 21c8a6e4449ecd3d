/*
 * Converts a character code to UTF-8 through the kUnicode table.
 */
#include "surface/pc_font.hpp"

namespace daywell::surface {

std::string utf8(std::uint8_t code) {
    std::string out;
    // Code 219 gives U+2588, so three bytes: E2 96 88.
    appendUtf8(out, kUnicode[code]);
    return out;
}

}  // namespace daywell::surface

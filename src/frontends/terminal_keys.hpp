// Keystrokes from the bytes a terminal sends for them.
//
// One keystroke is one code, as the program's readKey gives it: printable ASCII
// as itself, Backspace (127 or 8, whichever the terminal sends) as 8, Enter
// (carriage return) as 13, Tab 9, Esc 27, other control characters as
// themselves. Function, cursor and editing keys arrive as escape sequences
// (ESC [ ... final byte, ESC O x, and the console's ESC [ [ x) and read as 0,
// as does Esc held with another key and any character outside ASCII (a whole
// UTF-8 sequence in a UTF-8 locale, one byte otherwise).
#pragma once

#include <cstddef>
#include <string_view>

namespace daywell::frontends {

struct DecodedKey {
    int code = 0;            // the keystroke's character code
    std::size_t length = 0;  // the bytes it took; 0 when more bytes are needed
};

// Decodes the first keystroke of `bytes` (not empty). With `complete` false, a
// lone ESC, a sequence that has not ended yet or an unfinished UTF-8 character
// gives length 0: the rest may still be on its way, so wait a moment. With
// `complete` true (the moment has passed, or the input ended) the bytes are
// taken as they stand: a lone ESC is Esc.
DecodedKey decodeKey(std::string_view bytes, bool utf8, bool complete);

// The bytes of the UTF-8 character that `lead` starts: 2 to 4, or 0 for a
// byte that starts none (ASCII, a continuation byte, 0xC0, 0xC1, 0xF5 on).
std::size_t utf8Length(unsigned char lead);

}  // namespace daywell::frontends

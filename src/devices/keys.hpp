// The key codes: those the keyboard gives and those the program looks for.
//
// Keyboard::readKey gives them; they are declared here once, for the core, the
// front ends and the tests alike.
#pragma once

#include <cstdint>

namespace daywell::devices {

// A key without a character: function, cursor and editing keys, non-ASCII.
inline constexpr int kKeyWithoutCharacter = 0;
// The keyboard can give no more keys: its input closed (end of file, the window
// closed) or a terminating signal arrived. The program ends in its orderly way.
inline constexpr int kEndOfInput = -1;

// Keys with a character code of their own.
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kDelete = 127;

// The code page 437 character the field editor shows where the next character
// goes: the full block.
inline constexpr std::uint8_t kBlockCursor = 219;

}  // namespace daywell::devices

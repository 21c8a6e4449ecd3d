// The terminal's description (terminfo) for the terminal on standard output:
// read once, when the front end opens, and kept for the whole run; the
// sequences the front end writes are made from it. Nothing here writes to the
// terminal.
#pragma once

#include <string>

#include "services/result.hpp"

namespace daywell::frontends {

// Reads the description that TERM names. Works when it can place the cursor
// anywhere and clear the screen; otherwise the error says why (TERM unset, a
// type unknown here, a hardcopy terminal, no such abilities).
services::Result<void> loadTerminalType();

// What the loaded description holds (loadTerminalType succeeded first).
// A string capability as the terminal takes it, with any padding it asks for
// done; "" when the terminal has none.
std::string capability(const char* name);
// The capability exactly as the description gives it, unexpanded.
std::string rawCapability(const char* name);
int numberCapability(const char* name);  // -1 when absent
bool flagCapability(const char* name);

// The cursor to (row, column), both counted from 0.
std::string cursorTo(int row, int column);
// The foreground or background colour `number` (the terminal's own order:
// 0 black, 1 red, ... 7 white, 8 to 15 bright; or 0xRRGGBB on a direct-colour
// terminal); "" when the terminal cannot set it.
std::string foreground(int number);
std::string background(int number);
// Colour `number` redefined as red, green and blue on the 0 to 1000 scale.
std::string defineColour(int number, int red, int green, int blue);

}  // namespace daywell::frontends

// The field editor: a boxed input field, filled one keystroke at a time.
//
// The field is one of screens/fields.hpp. The editor shows a block where the
// next character goes, takes only the accepted characters, honours backspace,
// and is finished the moment its last character is typed: there is no Enter.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "calendar/date_text.hpp"
#include "devices/devices.hpp"
#include "screens/fields.hpp"
#include "surface/graphics_text_screen.hpp"

namespace daywell::entry {

// The 17 characters every field accepts, compared exactly: those of a date
// text, so that --print takes every text that could be typed in a field.
inline constexpr std::string_view kAcceptedCharacters = calendar::kDateTextCharacters;

bool isAcceptedCharacter(int code);

// Shows the picture, then waits for one keystroke (see devices::Keyboard).
int readKey(surface::GraphicsTextScreen& screen, devices::Keyboard& keyboard);

// Runs the editor: returns the field's text, exactly `length` accepted
// characters as typed, once the last one is typed. Returns nothing when the
// keyboard ends (devices::kEndOfInput); the field is left as it stands. While
// it waits for a key, the screen's input point is the block's cell, as a
// field's; when it returns, there is none, and a field typed to its end is
// the record's finished field (devices::ScreenRecord).
std::optional<std::string> editField(surface::GraphicsTextScreen& screen,
                                     devices::Keyboard& keyboard, const screens::InputField& field);

}  // namespace daywell::entry

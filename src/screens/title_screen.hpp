// The title screen, and what is written over it as the program goes on.
//
// The title and confirmation screen; over it, the request for today's date and
// the sobriety date's prompt.
#pragma once

#include <string_view>

#include "surface/graphics_text_screen.hpp"

namespace daywell::screens {

// The whole first screen on a cleared display: frame and heading, "Today is:",
// the question, the credit line, `todayText` (the clock's date, ten
// characters) in its box, and the box of the answer field, ready for the editor.
void drawTitleScreen(surface::GraphicsTextScreen& screen, std::string_view todayText);

// Over the title screen, when the date is not confirmed: "Please input today's
// date:" over "Today is:", and the date's box emptied for the editor.
void drawTodaysDateRequest(surface::GraphicsTextScreen& screen);

// Under the question, once the date is confirmed: the two lines of the
// sobriety date's prompt and the box of its field.
void drawSobrietyPrompt(surface::GraphicsTextScreen& screen);

}  // namespace daywell::screens

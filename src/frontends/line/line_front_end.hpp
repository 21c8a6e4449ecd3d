// The line front end: Daywell as a plain dialogue on standard input and
// output, for screen readers, braille displays and anything else that reads
// lines. Each present writes the text that appeared or changed as plain lines
// (frontends/line_text.hpp); keys are read one at a time; the beep is the
// terminal's bell where standard output is a terminal. Nothing but the C
// library: no escape sequence is ever written.
#pragma once

#include <memory>

#include "frontends/front_end.hpp"

namespace daywell::frontends {

// Opens on any standard input and output, terminals, pipes and files alike.
// Nothing changes until the display's takeMode: then a terminal on standard
// input gives its keys one at a time without echo (Ctrl+C still interrupts),
// until giveBack puts its settings back.
std::unique_ptr<FrontEnd> openLineFrontEnd();

}  // namespace daywell::frontends

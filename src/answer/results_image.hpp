// The results screen as a picture, drawn by the program's own drawing on a
// display that only keeps what it is shown: the image the interactive program
// presents on its results screen, for `daywell --print --format=png`.
#pragma once

#include "calendar/elapsed.hpp"
#include "devices/devices.hpp"

namespace daywell::answer {

devices::ScreenImage resultsImage(const calendar::ElapsedSpan& span);

}  // namespace daywell::answer

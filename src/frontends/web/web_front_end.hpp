// The browser front end: the devices seam over a few functions that the page's
// script (daywell.js) gives the WebAssembly module. The display is a 640 x 480
// canvas and, for a screen reader, the page's log of the lines --line would
// write (frontends/line_text.hpp); it also tells the page the sobriety date of
// the results shown, which the page offers to remember; the keyboard the page's key and text
// events, the speaker WebAudio, and the clock the browser's local date with a correction kept in
// this module (nothing is stored: reloading the page forgets it).
//
// The page's key and beep functions return later, on browser events: the
// module is built with binaryen's asyncify, which unwinds the program's stack
// while the page waits and winds it up again when the event has come.
#pragma once

#include <optional>

#include "devices/devices.hpp"
#include "frontends/front_end.hpp"
#include "frontends/line_text.hpp"
#include "services/clock/offset_clock.hpp"

namespace daywell::frontends::web {

// A date as the page and the module pass it: year * 10000 + month * 100 +
// day, as one number.
int pageDate(const calendar::DateParts& date);
calendar::DateParts fromPageDate(int date);

// Shows the image on the canvas, each palette index in its palette colour, and
// gives the page the lines --line would write for it, what is asked now and
// the sobriety date of the results shown (devices::ScreenRecord).
class WebDisplay : public devices::Display {
  public:
    bool takeMode() override { return true; }
    void present(const devices::ScreenImage& image) override;
    void giveBack() override {}

  private:
    std::optional<ScreenReading> shown_;  // how the last present read
};

// The page's keystrokes, in the order they came, already as the codes of
// devices/keys.hpp. The page never ends its input: a run ends by its last key.
class WebKeyboard : public devices::Keyboard {
  public:
    int readKey() override;
};

// The tone and its pause through WebAudio; keys typed meanwhile are kept.
class WebSpeaker : public devices::Speaker {
  public:
    void beep() override;
};

// The browser's local date, as the page gives it.
class BrowserToday : public services::TodaySource {
  public:
    calendar::DateParts today() override;
};

// The browser's local date plus a correction in whole days, kept in the
// module (services/clock/offset_clock.hpp). Every date is accepted.
class WebClock : public services::OffsetClock {
  public:
    WebClock();
};

class WebFrontEnd : public frontends::FrontEnd {
  public:
    devices::Display& display() override { return display_; }
    devices::Keyboard& keyboard() override { return keyboard_; }
    devices::Speaker& speaker() override { return speaker_; }

  private:
    WebDisplay display_;
    WebKeyboard keyboard_;
    WebSpeaker speaker_;
};

}  // namespace daywell::frontends::web

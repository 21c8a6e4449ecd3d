// What the window's key events give the keyboard: one character code per
// keystroke. A key that types a character sends a key press and then its text;
// the two make one keystroke, whose code comes from the text. A key press with
// no text after it takes its code from the key itself.
#pragma once

#include <SDL.h>

namespace daywell::frontends::window {

// The event gave no keystroke (a modifier alone, a key release, a window key).
inline constexpr int kNoKeystroke = -2;

struct KeyOutcome {
    int code = kNoKeystroke;        // the keystroke's character code, or kNoKeystroke
    bool switchFullScreen = false;  // F11 or Alt+Enter: the window's own key
    bool takesNext = false;         // the next event is this key's text: drop it
};

// Decides what `event`, just taken from the queue, gives. `next` is the event
// queued right after it, or nullptr when the queue is empty.
KeyOutcome translateKeyEvent(const SDL_Event& event, const SDL_Event* next);

}  // namespace daywell::frontends::window

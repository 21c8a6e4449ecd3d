#include "frontends/window/window_keys.hpp"

#include <cstring>

#include "devices/keys.hpp"

namespace daywell::frontends::window {

namespace {

using devices::kBackspace;
using devices::kEnter;
using devices::kEscape;
using devices::kTab;

bool isEnter(SDL_Keycode key) {
    return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_RETURN2;
}

bool switchesFullScreen(const SDL_Keysym& key) {
    return key.sym == SDLK_F11 || (isEnter(key.sym) && (key.mod & KMOD_ALT) != 0);
}

// Shift, Ctrl, Alt, the logo keys and the lock keys, pressed alone.
bool isModifier(SDL_Keycode key) {
    switch (key) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_SCROLLLOCK:
            return true;
        default:
            return false;
    }
}

// Printable ASCII as itself; any other text (non-ASCII, several characters
// from an input method) is a keystroke without a character.
int textCode(const char* text) {
    const auto first = static_cast<unsigned char>(text[0]);
    if (first >= 32 && first <= 126 && text[1] == '\0') {
        return first;
    }
    return devices::kKeyWithoutCharacter;
}

// The code of a key that typed no text.
int keyCode(const SDL_Keysym& key) {
    if (isEnter(key.sym)) {
        return kEnter;
    }
    switch (key.sym) {
        case SDLK_BACKSPACE:
            return kBackspace;
        case SDLK_TAB:
            return kTab;
        case SDLK_ESCAPE:
            return kEscape;
        default:
            break;
    }
    // Ctrl with a letter types the control character, as on a PC keyboard.
    if ((key.mod & KMOD_CTRL) != 0 && (key.mod & KMOD_ALT) == 0 && key.sym >= SDLK_a &&
        key.sym <= SDLK_z) {
        return static_cast<int>(key.sym - SDLK_a) + 1;
    }
    return devices::kKeyWithoutCharacter;
}

}  // namespace

KeyOutcome translateKeyEvent(const SDL_Event& event, const SDL_Event* next) {
    KeyOutcome outcome;
    if (event.type == SDL_TEXTINPUT) {
        // Text with no key press of its own, as an input method sends it.
        outcome.code = textCode(event.text.text);
        return outcome;
    }
    if (event.type != SDL_KEYDOWN) {
        return outcome;
    }
    const SDL_Keysym& key = event.key.keysym;
    const bool textFollows = next != nullptr && next->type == SDL_TEXTINPUT;
    if (switchesFullScreen(key)) {
        // Held down, the key repeats; the window switches once.
        outcome.switchFullScreen = event.key.repeat == 0;
        outcome.takesNext = textFollows;
        return outcome;
    }
    if (isModifier(key.sym)) {
        return outcome;
    }
    outcome.takesNext = textFollows;
    // Alt with a key types nothing, as in a terminal, where it comes as an
    // escape before the key. The right Alt key is AltGr on many layouts
    // (the backslash of a German keyboard): its text stands.
    if ((key.mod & KMOD_LALT) != 0) {
        outcome.code = devices::kKeyWithoutCharacter;
        return outcome;
    }
    outcome.code = textFollows ? textCode(next->text.text) : keyCode(key);
    return outcome;
}

}  // namespace daywell::frontends::window

// The window's key events as keystrokes: each physical key press gives one
// code, whether or not text follows it.
#include "frontends/window/window_keys.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devices/devices.hpp"
#include "devices/keys.hpp"

namespace {

using daywell::frontends::window::kNoKeystroke;
using daywell::frontends::window::translateKeyEvent;

// Modifiers stand on the event itself and are not worked out from earlier presses, so a shifted
// letter needs `mod` as well as the Shift press before it. A `repeat` other than 0 marks a press
// sent while the key is held.
SDL_Event keyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event keyUp(SDL_Keycode sym) {
    SDL_Event event = keyDown(sym);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    return event;
}

SDL_Event text(const char* utf8) {
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    // The event starts zeroed and its last byte is left alone, so a text too long for the field is
    // cut but stays terminated.
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return event;
}

// What a run of events came to: the codes in order, and how often full screen was to be switched.
struct Translated {
    std::vector<int> codes;
    int switches = 0;
};

// Takes the events in order as the window does: each one sees the event
// queued after it, and an event taken by the one before is skipped.
Translated translate(const std::vector<SDL_Event>& events) {
    Translated result;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const SDL_Event* next = i + 1 < events.size() ? &events[i + 1] : nullptr;
        const auto outcome = translateKeyEvent(events[i], next);
        // kNoKeystroke differs from 0: code 0 is a keystroke without a character, such as F1, and
        // has to be kept.
        if (outcome.code != kNoKeystroke) {
            result.codes.push_back(outcome.code);
        }
        result.switches += outcome.switchFullScreen ? 1 : 0;
        // For a press of A, its text and its release, the press at i = 0 gives 'a' and takes the
        // text, so the loop goes on at i = 2. Without the skip the text would give a second 'a'.
        if (outcome.takesNext) {
            ++i;
        }
    }
    return result;
}

struct KeyCase {
    std::string name;
    std::vector<SDL_Event> events;
    std::vector<int> codes;
    // Cases that leave this out also check that full screen was not switched.
    int switches = 0;
};

// Text of one ASCII character gives that character, other text 0. Ctrl gives a letter's place in
// the alphabet, so C is 3 and H is 8, the same as Backspace. Left Alt with a character key gives 0
// and swallows the text, while right Alt, as AltGr, lets it through. F11, and either Enter with
// Alt, give a switch instead of a code: three in the full screen case, where the press of Alt
// alone counts for nothing.
TEST(WindowKeys, EachKeystrokeGivesOneCode) {
    const std::vector<KeyCase> cases = {
        {"letter and its text", {keyDown(SDLK_a), text("a"), keyUp(SDLK_a)}, {'a'}},
        {"shifted letter",
         {keyDown(SDLK_LSHIFT), keyDown(SDLK_a, KMOD_LSHIFT), text("A"), keyUp(SDLK_a),
          keyUp(SDLK_LSHIFT)},
         {'A'}},
        {"space", {keyDown(SDLK_SPACE), text(" ")}, {' '}},
        {"date characters",
         {keyDown(SDLK_0), text("0"), keyDown(SDLK_MINUS), text("-"), keyDown(SDLK_SLASH),
          text("/"), keyDown(SDLK_BACKSLASH), text("\\")},
         {'0', '-', '/', '\\'}},
        {"keypad digit with Num Lock", {keyDown(SDLK_KP_5, KMOD_NUM), text("5")}, {'5'}},
        {"keypad digit without Num Lock", {keyDown(SDLK_KP_5)}, {0}},
        {"enter keys", {keyDown(SDLK_RETURN), keyDown(SDLK_KP_ENTER)}, {13, 13}},
        {"backspace, tab, escape",
         {keyDown(SDLK_BACKSPACE), keyDown(SDLK_TAB), keyDown(SDLK_ESCAPE)},
         {8, 9, 27}},
        {"keys without a character",
         {keyDown(SDLK_F1), keyDown(SDLK_LEFT), keyDown(SDLK_INSERT), keyDown(SDLK_DELETE),
          keyDown(SDLK_HOME), keyDown(SDLK_PAGEDOWN)},
         {0, 0, 0, 0, 0, 0}},
        {"non-ASCII character", {keyDown(SDLK_e), text("\xc3\xa9")}, {0}},
        {"modifiers and locks alone",
         {keyDown(SDLK_LSHIFT), keyDown(SDLK_RSHIFT), keyDown(SDLK_LCTRL), keyDown(SDLK_RCTRL),
          keyDown(SDLK_LALT), keyDown(SDLK_RALT), keyDown(SDLK_LGUI), keyDown(SDLK_MODE),
          keyDown(SDLK_CAPSLOCK), keyDown(SDLK_NUMLOCKCLEAR)},
         {}},
        {"key repeat",
         {keyDown(SDLK_7), text("7"), keyDown(SDLK_7, KMOD_NONE, 1), text("7"),
          keyDown(SDLK_BACKSPACE), keyDown(SDLK_BACKSPACE, KMOD_NONE, 1)},
         {'7', '7', 8, 8}},
        {"ctrl with a letter", {keyDown(SDLK_c, KMOD_LCTRL), keyDown(SDLK_h, KMOD_RCTRL)}, {3, 8}},
        {"alt with a letter, as in the terminal",
         {keyDown(SDLK_y, KMOD_LALT), text("y"), keyDown(SDLK_n, KMOD_LALT), text("n")},
         {0, 0}},
        {"alt with a digit, a dash, a key without text",
         {keyDown(SDLK_1, KMOD_LALT), text("1"), keyDown(SDLK_MINUS, KMOD_LALT), text("-"),
          keyDown(SDLK_BACKSPACE, KMOD_LALT)},
         {0, 0, 0}},
        {"ctrl and alt with a letter", {keyDown(SDLK_c, KMOD_LCTRL | KMOD_LALT)}, {0}},
        {"altgr types its character", {keyDown(SDLK_MINUS, KMOD_RALT), text("\\")}, {'\\'}},
        {"text from an input method", {text("x"), text("ab")}, {'x', 0}},
        {"full screen keys",
         {keyDown(SDLK_F11), keyDown(SDLK_LALT), keyDown(SDLK_RETURN, KMOD_LALT),
          keyDown(SDLK_KP_ENTER, KMOD_RALT)},
         {},
         3},
        {"held F11 switches once", {keyDown(SDLK_F11), keyDown(SDLK_F11, KMOD_NONE, 1)}, {}, 1},
        {"key releases", {keyUp(SDLK_a), keyUp(SDLK_RETURN), keyUp(SDLK_F11)}, {}},
    };
    for (const auto& c : cases) {
        const Translated result = translate(c.events);
        EXPECT_EQ(result.codes, c.codes) << c.name;
        EXPECT_EQ(result.switches, c.switches) << c.name;
    }
}

TEST(WindowKeys, TextIsTakenOnlyByItsOwnKeyPress) {
    // A modifier pressed just before some text leaves the text to stand alone.
    const SDL_Event shift = keyDown(SDLK_LSHIFT);
    const SDL_Event typed = text("q");
    // Shift gives no code, so if it took the text, the 'q' would be lost.
    EXPECT_FALSE(translateKeyEvent(shift, &typed).takesNext);
    // A key press takes the text after it, but not a key press after it.
    const SDL_Event a = keyDown(SDLK_a);
    const SDL_Event b = keyDown(SDLK_b);
    // The text need not match the key: 'q' behind a press of A is still taken.
    EXPECT_TRUE(translateKeyEvent(a, &typed).takesNext);
    // Taking the press of B here would lose a whole keystroke.
    EXPECT_FALSE(translateKeyEvent(a, &b).takesNext);
}

}  // namespace

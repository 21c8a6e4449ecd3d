// The terminal's and the window's keystrokes against the table that all front
// ends share (tests/keys/keystrokes.txt): the code each front end gives for
// one key must be the table's. The browser's column is checked in the browser
// (tests/web/keys.test.mjs).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/terminal_keys.hpp"
#ifdef DAYWELL_KEYSTROKES_WINDOW
#include "frontends/window/window_keys.hpp"
#endif

namespace {

// One row of the table. The two key columns are kept as written, escapes included, because each
// test splits or decodes its own.
struct Keystroke {
    // Counted from 1 over the whole file, comments and blank lines included, so a failure message
    // points at the row itself.
    int line = 0;
    std::vector<int> codes;  // empty: no keystroke
    std::string terminal;
    std::string window;
};

// "\xNN", "\\", "\r" and "\t" as the bytes they stand for.
std::string unescape(const std::string& text) {
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A backslash that ends the text has nothing to escape and stays as it is.
        if (text[at] != '\\' || at + 1 == text.size()) {
            bytes += text[at];
            continue;
        }
        const char kind = text[++at];
        if (kind == 'x' && at + 2 < text.size() + 1) {
            // For `\x41` the substring is "41", read in base 16 as 65, one byte 'A'; the index
            // then moves past both digits.
            bytes += static_cast<char>(std::strtol(text.substr(at + 1, 2).c_str(), nullptr, 16));
            at += 2;
        } else if (kind == 'r') {
            bytes += '\r';
        } else if (kind == 't') {
            bytes += '\t';
        } else {
            // Covers the doubled backslash, and any other escaped character stands for itself.
            bytes += kind;
        }
    }
    return bytes;
}

// The checks here are EXPECT, since ASSERT cannot be used in a function that returns a value;
// reading goes on after a failure.
std::vector<Keystroke> readTable() {
    std::ifstream in(DAYWELL_KEYSTROKES_TABLE);
    EXPECT_TRUE(in) << "cannot read " << DAYWELL_KEYSTROKES_TABLE;
    std::vector<Keystroke> table;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string code, terminal, window, browser;
        fields >> code >> terminal >> window >> browser;
        EXPECT_FALSE(browser.empty()) << "line " << number << " has fewer than four columns";
        Keystroke key{number, {}, terminal, window};
        // A code of "none" leaves the list empty, which both tests then compare with a front end
        // that reported nothing.
        if (code != "none") {
            key.codes.push_back(std::stoi(code));
        }
        table.push_back(key);
    }
    // With a missing or nearly empty table the loops in the tests would have nothing to compare
    // and would pass.
    EXPECT_GT(table.size(), 20U);
    return table;
}

TEST(Keystrokes, TheTerminalGivesTheTablesCodes) {
    for (const Keystroke& key : readTable()) {
        if (key.terminal == "absent") {
            continue;
        }
        std::string bytes = unescape(key.terminal);
        std::vector<int> codes;
        // The column may decode in several steps. Every code is collected, so a sequence that
        // breaks into two keys fails against a row with one code.
        while (!bytes.empty()) {
            const auto decoded = daywell::frontends::decodeKey(bytes, true, true);
            // A length of zero would erase nothing and the loop would never end.
            ASSERT_GT(decoded.length, 0U) << "line " << key.line;
            codes.push_back(decoded.code);
            bytes.erase(0, decoded.length);
        }
        EXPECT_EQ(codes, key.codes) << "line " << key.line << ": " << key.terminal;
    }
}

#ifdef DAYWELL_KEYSTROKES_WINDOW

// The key press, and the text after it, that the window's column names.
std::vector<SDL_Event> windowEvents(const std::string& column, int line) {
    const std::size_t colon = column.find(':');
    std::string keyName = column.substr(0, colon);
    Uint16 mod = KMOD_NONE;
    // Modifiers follow the key's name and are taken off from the right: "a+shift+ctrl" gives ctrl,
    // then shift, and leaves "a". A plus sign in first place is the key itself.
    for (std::size_t plus; (plus = keyName.rfind('+')) != std::string::npos && plus > 0;) {
        const std::string name = keyName.substr(plus + 1);
        mod |= name == "shift"  ? KMOD_LSHIFT
               : name == "ctrl" ? KMOD_LCTRL
               : name == "alt"  ? KMOD_LALT
               : name == "num"  ? KMOD_NUM
                                : (ADD_FAILURE() << "line " << line << ": modifier " << name, 0);
        keyName.erase(plus);
    }
    // Unescaped only after the splitting, so a colon or plus written as `\x3a` or `\x2b` is not
    // taken for a separator.
    const SDL_Keycode sym = SDL_GetKeyFromName(unescape(keyName).c_str());
    EXPECT_NE(sym, SDLK_UNKNOWN) << "line " << line << ": SDL has no key " << keyName;
    SDL_Event press = {};
    press.type = SDL_KEYDOWN;
    press.key.state = SDL_PRESSED;
    press.key.keysym.sym = sym;
    press.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    press.key.keysym.mod = mod;
    std::vector<SDL_Event> events{press};
    if (colon != std::string::npos) {
        SDL_Event text = {};
        text.type = SDL_TEXTINPUT;
        const std::string typed = unescape(column.substr(colon + 1));
        // The event was zeroed and the copy stops one byte short of the buffer, so the text stays
        // terminated.
        typed.copy(text.text.text, sizeof text.text.text - 1);
        events.push_back(text);
    }
    return events;
}

TEST(Keystrokes, TheWindowGivesTheTablesCodes) {
    using daywell::frontends::window::kNoKeystroke;
    using daywell::frontends::window::translateKeyEvent;
    for (const Keystroke& key : readTable()) {
        if (key.window == "absent") {
            continue;
        }
        const std::vector<SDL_Event> events = windowEvents(key.window, key.line);
        std::vector<int> codes;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const auto outcome =
                translateKeyEvent(events[i], i + 1 < events.size() ? &events[i + 1] : nullptr);
            if (outcome.code != kNoKeystroke) {
                codes.push_back(outcome.code);
            }
            // A text event already used with its press must be skipped, or one keystroke could be
            // counted twice.
            if (outcome.takesNext) {
                ++i;
            }
        }
        EXPECT_EQ(codes, key.codes) << "line " << key.line << ": " << key.window;
    }
}

#endif  // DAYWELL_KEYSTROKES_WINDOW

}  // namespace

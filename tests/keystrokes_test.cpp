// The terminal's and the window's keystrokes against the table that all front
// ends share (tests/keys/keystrokes.txt): the code each front end gives for
// one key must be the table's, the terminal's both as --line decodes its bytes
// and as the terminal front end (curses) reads them from a real
// pseudo-terminal. The browser's column is checked in the browser
// (tests/web/keys.test.mjs).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "devices/keys.hpp"
#include "frontends/terminal/terminal_front_end.hpp"
#include "frontends/terminal_keys.hpp"
#include "terminal_pty.hpp"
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
        while (!bytes.empty()) {
            const auto decoded = daywell::frontends::decodeKey(bytes, true, true);
            ASSERT_GT(decoded.length, 0U) << "line " << key.line;
            codes.push_back(decoded.code);
            bytes.erase(0, decoded.length);
        }
        EXPECT_EQ(codes, key.codes) << "line " << key.line << ": " << key.terminal;
    }
}

// Each key's bytes typed into the terminal front end on a pseudo-terminal, one
// key at a time, each followed by Ctrl+D (no key of the table) once the front
// end has read it and an escape delay has passed: the codes it reads between
// two Ctrl+D are that key's. The keys the terminal driver takes as signals
// (Ctrl+C, Ctrl+Z) do not reach it.
TEST(Keystrokes, TheTerminalFrontEndGivesTheTablesCodes) {
    using namespace std::chrono_literals;
    constexpr int kBetweenKeys = 4;  // Ctrl+D
    daywell::testing::PtyRun::Setup setup;
    setup.child = [](int reportFd) {
        const std::unique_ptr<daywell::frontends::FrontEnd> frontEnd =
            daywell::testing::openTerminalInChild(nullptr);
        for (int key = 0;
             (key = frontEnd->keyboard().readKey()) != daywell::devices::kEndOfInput;) {
            const std::string line = key == kBetweenKeys ? "|\n" : std::to_string(key) + "\n";
            [[maybe_unused]] const auto written = write(reportFd, line.data(), line.size());
        }
    };
    daywell::testing::PtyRun run(setup);
    std::vector<Keystroke> typed;
    for (const Keystroke& key : readTable()) {
        const std::string bytes = unescape(key.terminal);
        if (key.terminal == "absent" || bytes == "\x03" || bytes == "\x1a") {
            continue;
        }
        ASSERT_TRUE(run.typeAndWaitUntilRead(bytes)) << "line " << key.line;
        std::this_thread::sleep_for(60ms);  // beyond the escape delay
        ASSERT_TRUE(run.typeAndWaitUntilRead(std::string(1, static_cast<char>(kBetweenKeys))));
        typed.push_back(key);
    }
    for (std::size_t at = 0; at < typed.size(); ++at) {
        ASSERT_TRUE(run.waitForReport("|\n"));  // every key read before the terminal closes
    }
    run.closeTerminal();
    int status = -1;
    std::string report;
    ASSERT_TRUE(run.finish(status, report));
    std::istringstream lines(report);
    std::vector<std::vector<int>> codes(1);
    for (std::string line; std::getline(lines, line);) {
        if (line == "|") {
            codes.emplace_back();
        } else {
            codes.back().push_back(std::stoi(line));
        }
    }
    ASSERT_EQ(codes.size(), typed.size() + 1) << report;
    for (std::size_t at = 0; at < typed.size(); ++at) {
        EXPECT_EQ(codes[at], typed[at].codes)
            << "line " << typed[at].line << ": " << typed[at].terminal;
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

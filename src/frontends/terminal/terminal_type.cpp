// Kept apart from the front end: <term.h> defines a macro for every capability
// name (lines, columns, bell, ...).
#include "frontends/terminal/terminal_type.hpp"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace daywell::frontends {

namespace {

// tigetstr gives (char*) -1 for a name that is not a string capability.
const char* stringOf(const char* name) {
    const char* value = tigetstr(name);
    return value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1 ? nullptr : value;
}

// What tputs writes goes to the string being made.
std::string* expanding = nullptr;

// tputs takes a plain function and passes it nothing but the character, so the target string has
// to be reached through the shared pointer. That pointer is set only while expanded runs tputs.
int appendCharacter(int character) {
    expanding->push_back(static_cast<char>(character));
    return character;
}

// A null sequence gives "", so callers can pass an absent capability straight in.
std::string expanded(const char* sequence) {
    std::string text;
    if (sequence != nullptr) {
        expanding = &text;
        tputs(sequence, 1, appendCharacter);
        expanding = nullptr;
    }
    return text;
}

// setf and setb number the colours blue first: red and blue trade places.
int bgrOrder(int number) {
    // Bits 0 and 2 swap and the others stay: 1 becomes 4, 3 becomes 6, and 2 or 8 is unchanged.
    return (number & ~5) | ((number & 1) << 2) | ((number & 4) >> 2);
}

std::string colour(const char* ansi, const char* older, int number) {
    if (const char* sequence = stringOf(ansi)) {
        // tiparm fills in the number first; tputs then handles the padding in the result.
        return expanded(tiparm(sequence, number));
    }
    if (const char* sequence = stringOf(older)) {
        return expanded(tiparm(sequence, bgrOrder(number)));
    }
    return {};
}

}  // namespace

services::Result<void> loadTerminalType() {
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0') {
        return services::Failure{"TERM is not set, so the terminal's type is unknown"};
    }
    int error = 0;
    // The null name makes setupterm read TERM itself. Because it is given somewhere to put the
    // error, it returns on failure instead of printing a message and ending the process.
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
        const std::string named = std::string("the terminal type '") + type + "'";
        if (error == 1) {
            return services::Failure{named + " is a hardcopy terminal, which cannot show a screen"};
        }
        if (error == -1) {
            return services::Failure{
                named + " is unknown: no terminal descriptions (terminfo) are installed here"};
        }
        return services::Failure{named + " is unknown"};
    }
    // cursorTo uses "cup" without checking it for null, so it depends on this refusal.
    if (stringOf("cup") == nullptr || stringOf("clear") == nullptr) {
        return services::Failure{std::string("the terminal type '") + type +
                                 "' cannot place the cursor or clear the screen"};
    }
    return {};
}

std::string capability(const char* name) {
    return expanded(stringOf(name));
}

// Goes round tputs, so padding marks and parameter codes stay in the text.
std::string rawCapability(const char* name) {
    const char* value = stringOf(name);
    return value == nullptr ? std::string() : std::string(value);
}

int numberCapability(const char* name) {
    // tigetnum gives -1 for an absent number and -2 for a name that is not numeric; both come out
    // as -1.
    const int value = tigetnum(name);
    return value < 0 ? -1 : value;
}

bool flagCapability(const char* name) {
    // tigetflag gives -1 for a name that is not a flag, which must not count as true.
    return tigetflag(name) > 0;
}

std::string cursorTo(int row, int column) {
    return expanded(tiparm(stringOf("cup"), row, column));
}

std::string foreground(int number) {
    return colour("setaf", "setf", number);
}

std::string background(int number) {
    return colour("setab", "setb", number);
}

std::string defineColour(int number, int red, int green, int blue) {
    const char* sequence = stringOf("initc");
    return sequence == nullptr ? std::string()
                               : expanded(tiparm(sequence, number, red, green, blue));
}

}  // namespace daywell::frontends

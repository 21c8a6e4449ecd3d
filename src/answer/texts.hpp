// Texts a user gave (a counter's name, a note, a unit) as the answer's forms
// write them: read as UTF-8, quoted for JSON, and made safe for a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace daywell::answer {

// One character read from UTF-8: its code point and the bytes it took, or a
// length of 0 where the bytes are not a well-formed sequence (an overlong
// form, a surrogate, past U+10FFFF, cut short or a stray continuation byte).
struct Utf8Character {
    char32_t code = 0;
    std::size_t length = 0;
};

// The character that begins `text`. Precondition: `text` is not empty.
Utf8Character readUtf8(std::string_view text);

// Whether a code point is a control: C0 (below U+0020), DEL or C1 (U+0080 to U+009F).
constexpr bool isControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// A text as a JSON string, quotes included: '"' and '\' escaped, every control
// as \u00XX, and each byte that is not part of well-formed UTF-8 as \ufffd,
// so that the document is always UTF-8 that a terminal shows as text.
std::string jsonString(std::string_view text);

// A text as the text and line forms show it: as it is, but for each byte of a
// control character or of bytes that are not well-formed UTF-8, written as
// \xNN (a line feed in a note shows as \x0A), so that nothing a user typed
// can move the cursor, end the line or change a terminal's colours.
std::string shownText(std::string_view text);

}  // namespace daywell::answer

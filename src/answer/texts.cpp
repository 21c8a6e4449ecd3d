/*
 * Decodes UTF-8 one character at a time and writes a text out with its controls and malformed
 * bytes replaced by escapes. jsonString and shownText run the same loop: readUtf8 looks at the
 * front of the view, the character is copied or escaped, and its bytes are dropped. A length of 0
 * marks malformed input; both loops then drop a single byte, since dropping none would never end.
 */
#include "answer/texts.hpp"

#include <cstdio>

namespace daywell::answer {

namespace {

// Appends `\x` or `\u00` and the byte or control in two hex digits.
void appendHex(std::string& out, const char* lead, unsigned value) {
    // Four characters of lead, two hex digits and the closing null take 7 bytes.
    char text[8];
    std::snprintf(text, sizeof text, "%s%02X", lead, value & 0xFFu);
    out += text;
}

}  // namespace

Utf8Character readUtf8(std::string_view text) {
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned lead = byte(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    // Leads 0x80 to 0xC1 fall through as continuation bytes or overlong starts, and those from
    // 0xF5 on as past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        least = 0x10000;
    } else {
        return {};
    }
    if (text.size() < length) {
        return {};
    }
    for (std::size_t at = 1; at < length; ++at) {
        if ((byte(at) & 0xC0u) != 0x80u) {
            return {};
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC, the euro sign.
        code = (code << 6) | (byte(at) & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {};
    }
    return {code, length};
}

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    while (!text.empty()) {
        const Utf8Character character = readUtf8(text);
        if (character.length == 0) {
            out += "\\ufffd";
            text.remove_prefix(1);
            continue;
        }
        if (isControl(character.code)) {
            appendHex(out, "\\u00", static_cast<unsigned>(character.code));
        } else {
            if (character.code == '"' || character.code == '\\') {
                out += '\\';
            }
            out += text.substr(0, character.length);
        }
        text.remove_prefix(character.length);
    }
    return out + '"';
}

std::string shownText(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const Utf8Character character = readUtf8(text);
        const std::size_t length = character.length == 0 ? 1 : character.length;
        if (character.length == 0 || isControl(character.code)) {
            // A control may take two bytes: U+0085 is C2 85 and shows as \xC2\x85.
            for (const char byte : text.substr(0, length)) {
                appendHex(out, "\\x", static_cast<unsigned char>(byte));
            }
        } else {
            out += text.substr(0, length);
        }
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace daywell::answer

#include "frontends/terminal_keys.hpp"

#include <algorithm>

#include "devices/keys.hpp"

namespace daywell::frontends {

namespace {

using devices::kBackspace;
using devices::kDelete;
using devices::kEscape;

// What a sequence that runs out of bytes gives: wait for more, or take it.
DecodedKey unfinished(std::size_t have, bool complete) {
    return complete ? DecodedKey{0, have} : DecodedKey{0, 0};
}

// The bytes of the UTF-8 character that starts `bytes` (its lead byte >= 0x80).
DecodedKey utf8Character(std::string_view bytes, bool complete) {
    const std::size_t length = std::max<std::size_t>(utf8Length(bytes[0]), 1);
    for (std::size_t at = 1; at < length; ++at) {
        if (at >= bytes.size()) {
            return unfinished(at, complete);
        }
        const auto next = static_cast<unsigned char>(bytes[at]);
        if (next < 0x80 || next > 0xBF) {
            return DecodedKey{0, at};  // broken off: what came so far is the keystroke
        }
    }
    return DecodedKey{0, length};
}

// ESC [ parameters, intermediates and a final byte (0x40 to 0x7E).
DecodedKey controlSequence(std::string_view bytes, bool complete) {
    if (bytes.size() > 2 && bytes[2] == '[') {  // the console's function keys: ESC [ [ A
        return bytes.size() > 3 ? DecodedKey{0, 4} : unfinished(3, complete);
    }
    for (std::size_t at = 2; at < bytes.size(); ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte >= 0x40 && byte <= 0x7E) {
            return DecodedKey{0, at + 1};
        }
        if (byte < 0x20 || byte > 0x3F) {
            return DecodedKey{0, at};  // broken off before its end
        }
    }
    return unfinished(bytes.size(), complete);
}

DecodedKey escapeSequence(std::string_view bytes, bool utf8, bool complete) {
    if (bytes.size() == 1) {
        return complete ? DecodedKey{27, 1} : DecodedKey{0, 0};
    }
    const auto next = static_cast<unsigned char>(bytes[1]);
    if (next == '[') {
        return controlSequence(bytes, complete);
    }
    if (next == 'O') {
        return bytes.size() > 2 ? DecodedKey{0, 3} : unfinished(2, complete);
    }
    if (next == kEscape) {
        return DecodedKey{27, 1};  // Esc twice: the first one stands alone
    }
    // Esc held with another key (Alt): one keystroke without a character.
    const DecodedKey held = decodeKey(bytes.substr(1), utf8, complete);
    return held.length == 0 ? held : DecodedKey{0, held.length + 1};
}

}  // namespace

std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

DecodedKey decodeKey(std::string_view bytes, bool utf8, bool complete) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first == kEscape) {
        return escapeSequence(bytes, utf8, complete);
    }
    if (first == kDelete || first == kBackspace) {
        return DecodedKey{kBackspace, 1};
    }
    if (first < 0x80) {
        return DecodedKey{first, 1};
    }
    return utf8 ? utf8Character(bytes, complete) : DecodedKey{0, 1};
}

}  // namespace daywell::frontends

// Keystrokes decoded from the bytes a terminal sends.
#include "frontends/terminal_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using daywell::frontends::decodeKey;

// Every keystroke of `bytes`, taken as the input stands (the moment of
// waiting for more has passed).
std::vector<int> keysOf(std::string bytes, bool utf8 = true) {
    std::vector<int> keys;
    while (!bytes.empty()) {
        const auto key = decodeKey(bytes, utf8, true);
        if (key.length == 0 || key.length > bytes.size()) {
            ADD_FAILURE() << "no progress";
            break;
        }
        keys.push_back(key.code);
        bytes.erase(0, key.length);
    }
    return keys;
}

struct KeysCase {
    const char* name;
    std::string bytes;
    std::vector<int> keys;
};

const KeysCase kKeysCases[] = {
    {"printable ASCII as itself",
     "y03-20/1991\\Nn ~",
     {121, 48, 51, 45, 50, 48, 47, 49, 57, 57, 49, 92, 78, 110, 32, 126}},
    {"Backspace as DEL and as ^H", "\x7f\b", {8, 8}},
    {"Enter, Tab and Esc", "\r\t\x1b", {13, 9, 27}},
    {"control characters as themselves", std::string("\x01\x1a\0", 3), {1, 26, 0}},
    {"cursor keys", "\x1b[A\x1b[B\x1bOC\x1bOD", {0, 0, 0, 0}},
    {"function keys", "\x1bOP\x1b[15~\x1b[24~", {0, 0, 0}},
    {"console function keys", "\x1b[[A\x1b[[E", {0, 0}},
    {"editing keys", "\x1b[2~\x1b[3~\x1b[H\x1b[F\x1b[5~", {0, 0, 0, 0, 0}},
    {"modified keys", "\x1b[1;5C\x1b[3;2~", {0, 0}},
    {"Alt with a key", "\x1bx\x1b\xc3\xa9", {0, 0}},
    {"Esc twice", "\x1b\x1b", {27, 27}},
    {"keys around a sequence", "y\x1b[Dn", {121, 0, 110}},
    {"two, three and four byte characters", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", {0, 0, 0}},
    {"a character broken off", "\xe2\x82y", {0, 121}},
    {"bytes that start no character", "\x80\xff", {0, 0}},
    {"a sequence broken off by a key", "\x1b[1\ry", {0, 13, 121}},
};

TEST(TerminalKeysTest, OneCodePerKeystroke) {
    for (const KeysCase& c : kKeysCases) {
        EXPECT_EQ(keysOf(c.bytes), c.keys) << c.name;
    }
}

TEST(TerminalKeysTest, OutsideUtf8EachByteAboveAsciiIsOneKeystroke) {
    EXPECT_EQ(keysOf("\xe9\xe2\x82\xac", false), (std::vector<int>{0, 0, 0, 0}));
}

TEST(TerminalKeysTest, UnfinishedInputWaitsForTheRest) {
    // What might still go on gives no keystroke yet; the same bytes, once the
    // moment has passed, are taken as they stand.
    struct Case {
        std::string bytes;
        int codeWhenComplete;
        std::size_t lengthWhenComplete;
    };
    const Case cases[] = {
        {"\x1b", 27, 1},  {"\x1b[", 0, 2},    {"\x1b[1;5", 0, 5}, {"\x1bO", 0, 2},
        {"\x1b[[", 0, 3}, {"\xe2\x82", 0, 2}, {"\x1b\xc3", 0, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeKey(c.bytes, true, false).length, 0U) << testing::PrintToString(c.bytes);
        const auto complete = decodeKey(c.bytes, true, true);
        EXPECT_EQ(complete.code, c.codeWhenComplete) << testing::PrintToString(c.bytes);
        EXPECT_EQ(complete.length, c.lengthWhenComplete) << testing::PrintToString(c.bytes);
    }
    // A finished key needs no waiting, even with more bytes behind it.
    EXPECT_EQ(decodeKey("\x1b[A\x1b", true, false).length, 3U);
    EXPECT_EQ(decodeKey("a\x1b", true, false).length, 1U);
}

}  // namespace

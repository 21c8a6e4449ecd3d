// The texts a user gives as the answer's forms write them: UTF-8 read
// strictly, quoted for JSON, and shown with nothing a terminal obeys.
#include <gtest/gtest.h>

#include <string>

#include "answer/print_calendar.hpp"
#include "answer/texts.hpp"

namespace {

namespace ans = daywell::answer;

TEST(ReadUtf8, ReadsWellFormedSequencesAndRefusesTheRest) {
    struct Case {
        std::string bytes;
        char32_t code;
        std::size_t length;  // 0: not well-formed
    };
    const Case cases[] = {
        {"a", U'a', 1},
        {"\xC3\xA9", U'\u00E9', 2},
        {"\xE2\x82\xAC", U'\u20AC', 3},
        {"\xF0\x9F\x99\x82", U'\U0001F642', 4},
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
        {"\xC3\xA9z", U'\u00E9', 2},  // only the first character
        {"\x80", 0, 0},               // a continuation byte alone
        {"\xC0\xAF", 0, 0},           // overlong
        {"\xE0\x80\xAF", 0, 0},       // overlong
        {"\xF0\x80\x80\xAF", 0, 0},   // overlong
        {"\xED\xA0\x80", 0, 0},       // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},   // past U+10FFFF
        {"\xE2\x82", 0, 0},           // cut short
        {"\xE2(\xAC", 0, 0},          // a byte that does not continue it
        {"\xFF", 0, 0},
    };
    for (const Case& c : cases) {
        const ans::Utf8Character read = ans::readUtf8(c.bytes);
        EXPECT_EQ(read.length, c.length) << testing::PrintToString(c.bytes);
        if (c.length > 0) {
            EXPECT_EQ(read.code, c.code) << testing::PrintToString(c.bytes);
        }
    }
}

TEST(UserTexts, AreWrittenSoForJsonForATerminalAndForACalendar) {
    struct Case {
        std::string text;
        const char* json;
        const char* shown;
        const char* ics;
    };
    const Case cases[] = {
        {"Alcohol", "\"Alcohol\"", "Alcohol", "Alcohol"},
        {"a \"b\" \\ c", R"("a \"b\" \\ c")", "a \"b\" \\ c", "a \"b\" \\\\ c"},
        {"café, 心; 🙂", "\"café, 心; 🙂\"", "café, 心; 🙂", "café\\, 心\\; 🙂"},
        {"line\nnext\ttab", "\"line\\u000Anext\\u0009tab\"", "line\\x0Anext\\x09tab",
         "line\\nnext\ttab"},
        {"\x1B[2J\x7F", "\"\\u001B[2J\\u007F\"", "\\x1B[2J\\x7F", "[2J"},
        {"csi\xC2\x9B", "\"csi\\u009B\"", "csi\\xC2\\x9B", "csi\xC2\x9B"},
        {std::string("nul\0", 4), "\"nul\\u0000\"", "nul\\x00", "nul"},
        {"bad\xFF\xC3(", "\"bad\\ufffd\\ufffd(\"", "bad\\xFF\\xC3(",
         "bad\xEF\xBF\xBD\xEF\xBF\xBD("},
        {"\r", "\"\\u000D\"", "\\x0D", ""},
    };
    for (const Case& c : cases) {
        const std::string given = testing::PrintToString(c.text);
        EXPECT_EQ(ans::jsonString(c.text), c.json) << given;
        EXPECT_EQ(ans::shownText(c.text), c.shown) << given;
        EXPECT_EQ(ans::icsText(c.text), c.ics) << given;
    }
}

}  // namespace

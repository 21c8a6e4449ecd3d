// --format=ics: the content lines folded at 75 octets and never inside a UTF-8
// sequence, text values escaped, CRLF line ends, and events whose UIDs stay the
// same from one day to the next. Its events against the JSON form, read by a
// real iCalendar parser, are in e2e/print_forms.sh.
#include "answer/print_calendar.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace ans = daywell::answer;
using daywell::calendar::DateParts;

// The physical lines of a written text, each without its CRLF; a line feed
// without its carriage return fails the test.
std::vector<std::string> physicalLines(const std::string& written) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < written.size()) {
        const std::size_t end = written.find('\n', at);
        EXPECT_NE(end, std::string::npos) << "no line feed at the end";
        if (end == std::string::npos) {
            break;
        }
        EXPECT_TRUE(end > at && written[end - 1] == '\r') << "a line feed without CR";
        lines.push_back(written.substr(at, end - at - (end > at ? 1 : 0)));
        at = end + 1;
    }
    return lines;
}

TEST(IcsLine, FoldsAt75OctetsOutsideUtf8Sequences) {
    const std::string a74(74, 'a');
    const std::string a75(75, 'a');
    const std::string b74(74, 'b');
    struct Case {
        std::string line;
        std::vector<std::string> written;  // the physical lines, without CRLF
    };
    const std::vector<Case> cases = {
        {"", {""}},
        {"VERSION:2.0", {"VERSION:2.0"}},
        // 75 octets fit the first line; the 76th starts a continuation line.
        {a75, {a75}},
        {a75 + "b", {a75, " b"}},
        // A continuation line holds the space and 74 octets.
        {a75 + b74, {a75, " " + b74}},
        {a75 + b74 + "c", {a75, " " + b74, " c"}},
        // A two-octet é as octets 74 and 75 fits; as 75 and 76 it moves down whole.
        {std::string(73, 'a') + "\xC3\xA9", {std::string(73, 'a') + "\xC3\xA9"}},
        {a74 + "\xC3\xA9", {a74, " \xC3\xA9"}},
        // A three-octet euro sign over the fold, and a four-octet character.
        {std::string(73, 'a') + "\xE2\x82\xAC", {std::string(73, 'a'), " \xE2\x82\xAC"}},
        {a74 + "\xF0\x9F\x8C\xB1x", {a74, " \xF0\x9F\x8C\xB1x"}},
        // At a continuation line's fold too.
        {a75 + std::string(73, 'b') + "\xC3\xA9", {a75, " " + std::string(73, 'b'), " \xC3\xA9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(physicalLines(ans::icsLine(c.line)), c.written);
    }
}

// Every length of a line of mixed one- to four-octet characters: no physical
// line over 75 octets or beginning inside a character, and unfolding (each
// CRLF and the space after it taken out) gives the line back.
TEST(IcsLine, UnfoldsToTheLineItFoldedForEveryLength) {
    const std::string pattern = "Sober, \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xB1; ";
    std::string line;
    while (line.size() < 400) {
        line += pattern;
    }
    for (std::size_t length = 0; length <= line.size(); ++length) {
        std::string given = line.substr(0, length);
        while (!given.empty() && (static_cast<unsigned char>(given.back()) & 0xC0) == 0x80) {
            given.pop_back();  // whole characters only
        }
        if (!given.empty() && static_cast<unsigned char>(given.back()) >= 0xC0) {
            given.pop_back();
        }
        const std::vector<std::string> lines = physicalLines(ans::icsLine(given));
        std::string unfolded;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_LE(lines[i].size(), 75U) << length;
            if (i > 0) {
                ASSERT_EQ(lines[i][0], ' ') << length;
                ASSERT_GE(lines[i].size(), 2U) << length;
                ASSERT_NE(static_cast<unsigned char>(lines[i][1]) & 0xC0, 0x80) << length;
            }
            unfolded += i == 0 ? lines[i] : lines[i].substr(1);
        }
        ASSERT_EQ(unfolded, given) << length;
    }
}

TEST(IcsText, EscapesBackslashSemicolonCommaAndLineFeed) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    const Case cases[] = {
        {"7 years sober", "7 years sober"},
        {"1,000 days sober", "1\\,000 days sober"},
        {"a;b", "a\\;b"},
        {"C:\\sober", "C:\\\\sober"},
        {"\\n is not a line feed", "\\\\n is not a line feed"},
        {"two\nlines", "two\\nlines"},
        {"two\r\nlines", "two\\nlines"},
        {",;\\\n", "\\,\\;\\\\\\n"},
        {"", ""},
        {"\xC3\xA9t\xC3\xA9: a colon stays", "\xC3\xA9t\xC3\xA9: a colon stays"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ans::icsText(c.text), c.escaped) << c.text;
    }
}

// The properties of an answer's file, by name: "UID" gives the UIDs in order.
std::vector<std::string> valuesOf(const std::string& file, const std::string& name) {
    std::vector<std::string> values;
    for (const std::string& line : physicalLines(file)) {
        if (line.starts_with(name + ":") || line.starts_with(name + ";")) {
            values.push_back(line.substr(line.find(':') + 1));
        }
    }
    return values;
}

TEST(IcsForm, NamesEachMilestoneOnceWithAUidThatStaysFromDayToDay) {
    const ans::PrintAnswer before = ans::printAnswer("2005-08-01", DateParts{2012, 7, 31});
    const ans::PrintAnswer after = ans::printAnswer("2005-08-01", DateParts{2012, 8, 2});
    ASSERT_EQ(before.failure, ans::PrintFailure::none);
    ASSERT_EQ(after.failure, ans::PrintFailure::none);
    const std::string file = ans::icsForm(before);
    const std::vector<std::string> lines = physicalLines(file);
    ASSERT_GE(lines.size(), 4U);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2),
              (std::vector<std::string>{"BEGIN:VCALENDAR", "VERSION:2.0"}));
    EXPECT_EQ(lines.back(), "END:VCALENDAR");
    EXPECT_EQ(valuesOf(file, "PRODID").size(), 1U);

    // 7 to 16 years, and 5,000 days on 2019-04-09 between 13 and 14.
    const std::vector<std::string> uids = valuesOf(file, "UID");
    ASSERT_EQ(uids.size(), 11U);
    EXPECT_EQ(uids.front(), "20050801-7-years@daywell");
    EXPECT_EQ(uids[7], "20050801-5000-days@daywell");
    EXPECT_EQ(uids.back(), "20050801-16-years@daywell");
    EXPECT_EQ(valuesOf(file, "DTSTART").front(), "20120801");
    EXPECT_EQ(valuesOf(file, "DTSTART")[7], "20190409");
    EXPECT_EQ(valuesOf(file, "SUMMARY")[7], "5\\,000 days sober");
    for (const std::string& stamp : valuesOf(file, "DTSTAMP")) {
        EXPECT_EQ(stamp, "20120731T000000Z");
    }

    // Two days on, 7 years is gone and 17 years has come; the others keep their UIDs.
    std::vector<std::string> later = valuesOf(ans::icsForm(after), "UID");
    ASSERT_EQ(later.size(), 11U);
    EXPECT_EQ(later.back(), "20050801-17-years@daywell");
    EXPECT_EQ(std::vector<std::string>(uids.begin() + 1, uids.end()),
              std::vector<std::string>(later.begin(), later.end() - 1));
    EXPECT_EQ(valuesOf(ans::icsForm(after), "DTSTAMP").front(), "20120802T000000Z");
}

}  // namespace

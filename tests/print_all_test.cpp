// --print's forms with what is saved, and the forms of every counter: the
// additions exactly, the forms they leave as they were, and one calendar in
// which each counter's events stay its own.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "answer/print_answer.hpp"
#include "answer/print_calendar.hpp"

namespace {

namespace ans = daywell::answer;
using daywell::calendar::DateParts;

// A fixed today keeps the expected totals constant: 20 March 1991 is 2,645 days back, counting
// both ends, and a counter begun on this date is on day 1.
const DateParts kToday{1998, 6, 15};

// The amount is attached after the answer is worked out, so the span and milestones are the same
// with or without it. A failure is reported with EXPECT because ASSERT cannot be used in a
// function that returns a value.
ans::PrintAnswer answered(const char* sobriety, std::optional<ans::PerDay> perDay) {
    ans::PrintAnswer answer = ans::printAnswer(sobriety, kToday);
    EXPECT_EQ(answer.failure, ans::PrintFailure::none) << sobriety;
    answer.perDay = std::move(perDay);
    return answer;
}

TEST(SavedInForms, AddsTheseLinesAndMembers) {
    const ans::PrintAnswer plain = answered("03-20-1991", std::nullopt);
    const ans::PrintAnswer saving = answered("03-20-1991", ans::PerDay{"12.50", "EUR"});
    // 2,645 days of 12.50.
    const std::string text = ans::textForm(plain);
    const std::string before = "\nNext milestones:\n";
    std::string want = text;
    // The search text starts with the newline that makes the blank line before the milestones, so
    // the new line lands ahead of it and brings its own blank line.
    want.insert(text.find(before), "\nSaved: 33,062.50 EUR (12.50 EUR a day for 2,645 days)\n");
    EXPECT_EQ(ans::textForm(saving), want);
    EXPECT_EQ(ans::lineForm(saving),
              "7 years, 2 months, 27 days (2,645 days); saved 33,062.50 EUR; next: 8 years on "
              "03-19-1999, in 277 days\n");
    std::string json = ans::jsonForm(plain);
    // The form ends with a closing brace and a newline; stepping back two characters puts the new
    // member last inside the object.
    json.insert(json.size() - 2,
                R"(, "saved": {"per_day": "12.50", "unit": "EUR", "total": "33062.50"})");
    EXPECT_EQ(ans::jsonForm(saving), json);
    // The bare total and the calendar are the same with or without.
    EXPECT_EQ(ans::daysForm(saving), ans::daysForm(plain));
    EXPECT_EQ(ans::icsForm(saving), ans::icsForm(plain));

    // Starting today counts as 1 day, so the total equals the daily amount and "day" is singular.
    // An empty unit leaves no stray space in the text but stays as an empty string in the JSON,
    // where the total has no thousands separator.
    const ans::PrintAnswer counted = answered("1998-06-15", ans::PerDay{"1000", ""});
    EXPECT_NE(ans::textForm(counted).find("\nSaved: 1,000 (1,000 a day for 1 day)\n"),
              std::string::npos);
    EXPECT_NE(
        ans::jsonForm(counted).find(R"("saved": {"per_day": "1000", "unit": "", "total": "1000"})"),
        std::string::npos);
}

std::vector<ans::NamedAnswer> twoCounters() {
    return {{std::nullopt, answered("03-20-1991", ans::PerDay{"12.50", "EUR"})},
            {"Smoking 2", answered("1998-06-15", std::nullopt)}};
}

TEST(AllForms, AreEachCountersFormLabelled) {
    const auto answers = twoCounters();
    const ans::PrintAnswer& first = answers[0].answer;
    const ans::PrintAnswer& second = answers[1].answer;
    EXPECT_EQ(ans::allTextForm(answers), "== (unnamed) ==\n" + ans::textForm(first) +
                                             "\n== Smoking 2 ==\n" + ans::textForm(second));
    EXPECT_EQ(ans::allLineForm(answers),
              "(unnamed): " + ans::lineForm(first) + "Smoking 2: " + ans::lineForm(second));
    EXPECT_EQ(ans::allDaysForm(answers), "(unnamed)\t2645\nSmoking 2\t1\n");
    // Taking size - 2 characters from index 1 drops the opening brace and the final newline but
    // keeps the closing brace, so the name can go in front as the first member.
    const std::string firstJson = ans::jsonForm(first);
    const std::string secondJson = ans::jsonForm(second);
    EXPECT_EQ(ans::allJsonForm(answers), "[{\"name\": null, " +
                                             firstJson.substr(1, firstJson.size() - 2) +
                                             ", {\"name\": \"Smoking 2\", " +
                                             secondJson.substr(1, secondJson.size() - 2) + "]\n");
    // With no counters the text is empty, but the JSON must still be a valid, empty array.
    EXPECT_EQ(ans::allTextForm({}), "");
    EXPECT_EQ(ans::allJsonForm({}), "[]\n");
}

// The unfolded content lines of a calendar whose name begins with `name`.
std::vector<std::string> linesOf(const std::string& file, const std::string& name) {
    std::string unfolded;
    for (std::size_t at = 0; at < file.size(); ++at) {
        if (file.compare(at, 3, "\r\n ") == 0) {
            // A fold is three characters, CR, LF and a space: two are skipped here and the third
            // by the loop's own step.
            at += 2;
        } else {
            unfolded += file[at];
        }
    }
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < unfolded.size();) {
        const std::size_t end = unfolded.find("\r\n", at);
        const std::string line = unfolded.substr(at, end - at);
        if (line.compare(0, name.size(), name) == 0) {
            lines.push_back(line);
        }
        // Steps over the CRLF. Every line, the last included, must end with one for this walk to
        // finish.
        at = end + 2;
    }
    return lines;
}

TEST(AllIcsForm, KeepsTheUnnamedCountersEventsAndNamesTheOthers) {
    // Two counters of the same sobriety date, so that only the name tells their events apart.
    const std::vector<ans::NamedAnswer> answers = {
        {std::nullopt, answered("03-20-1991", std::nullopt)},
        {"Café 2", answered("03-20-1991", std::nullopt)},
        {"Café_2", answered("03-20-1991", std::nullopt)},
    };
    const std::string single = ans::icsForm(answers[0].answer);
    const std::string all = ans::allIcsForm(answers);
    const std::string events = single.substr(
        single.find("BEGIN:VEVENT"), single.rfind("END:VCALENDAR") - single.find("BEGIN:VEVENT"));
    // The joint calendar must open with exactly the bytes of the unnamed counter's own calendar,
    // short of its closing line, so that counter's events are the same in both.
    EXPECT_EQ(all.substr(0, single.find("BEGIN:VEVENT") + events.size()),
              single.substr(0, single.size() - std::string("END:VCALENDAR\r\n").size()));

    const std::vector<std::string> uids = linesOf(all, "UID:");
    const std::set<std::string> unique(uids.begin(), uids.end());
    EXPECT_EQ(unique.size(), uids.size());
    const std::vector<std::string> own = linesOf(single, "UID:");
    // Three counters with the same dates give three equal runs of events in the order of the
    // answers, so own.size() is the index of the second counter's first event and 2 * own.size()
    // that of the third's.
    ASSERT_EQ(uids.size(), 3 * own.size());
    EXPECT_EQ(own.front(), "UID:19910320-8-years@daywell");
    // Each byte of the name outside the plain set becomes a dot and two hex digits: é is C3 A9 in
    // UTF-8 and the space is 20. The underscore is kept, so "Café 2" and "Café_2" stay distinct.
    EXPECT_EQ(uids[own.size()], "UID:19910320-8-years-Caf.C3.A9.202@daywell");
    EXPECT_EQ(uids[2 * own.size()], "UID:19910320-8-years-Caf.C3.A9_2@daywell");
    const std::vector<std::string> summaries = linesOf(all, "SUMMARY:");
    EXPECT_EQ(summaries[0], "SUMMARY:8 years sober");
    EXPECT_EQ(summaries[own.size()], "SUMMARY:Café 2: 8 years sober");
    // A reverse search limited to position 0 tests only whether the line starts with this text.
    EXPECT_EQ(
        linesOf(all, "DESCRIPTION:")[own.size()].rfind("DESCRIPTION:Café 2: The first day", 0), 0u);
    // The counters share one calendar wrapper rather than each bringing its own.
    EXPECT_EQ(linesOf(all, "BEGIN:VCALENDAR").size(), 1u);
    EXPECT_EQ(linesOf(all, "END:VCALENDAR").size(), 1u);
}

}  // namespace

// The results screen, its texts named by what they say.
//
// The congratulation, the span in years, months and days, the four totals, the
// praise, the encouragement and the closing prompt. The texts are named here so
// that --print words its answer as the screen does (answer/print_answer.hpp);
// where each stands on the screen is this screen's own affair.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/elapsed.hpp"
#include "surface/graphics_text_screen.hpp"

namespace daywell::screens {

// The texts of the results screen by what they say, top to bottom.
enum class ResultsRole {
    congratulation,  // kCongratulation
    leadIn,          // kLeadIn
    span,            // the years, months and days, as kSpanWording words them
    totalDays,       // kTotalsLeadIn and the days, as kTotalsWording words them
    totalHours,      // the hours, and so on
    totalMinutes,
    totalSeconds,
    praise,         // kPraise
    encouragement,  // kEncouragement
    closingPrompt,  // kClosingPrompt
};

inline constexpr std::string_view kCongratulation = "CONGRATULATIONS!";
inline constexpr std::string_view kLeadIn = "You have been sober for";
inline constexpr std::string_view kTotalsLeadIn = "That is a total of ";
inline constexpr std::string_view kPraise = "Great Job!";
inline constexpr std::string_view kEncouragement =
    "You are definitely keeping Sobriety as your daily Priority!";
inline constexpr std::string_view kClosingPrompt =
    "Press [SPACE] for another date. Any other key to exit.";

// How a count is worded: after the number, its unit and the words that follow
// the unit. The unit is given in the singular; the screen writes each in the
// plural ("1 years" as much as "7 years").
struct CountWording {
    std::string_view unit;   // "year"
    std::string_view after;  // ","
};

// The span's counts on one line: years, months and days, in that order.
inline constexpr std::array<CountWording, 3> kSpanWording = {
    {{"year", ","}, {"month", ", and"}, {"day", "!"}}};

// The four totals, one a line, the first after kTotalsLeadIn: days, hours,
// minutes and seconds, in that order.
inline constexpr std::array<CountWording, 4> kTotalsWording = {
    {{"day", ", or"}, {"hour", ", or"}, {"minute", ", or"}, {"second", "!"}}};

// A span's counts in the order of kSpanWording, and its totals
// (calendar::totalsOf) in the order of kTotalsWording.
std::array<std::int64_t, 3> spanCounts(const calendar::ElapsedSpan& span);
std::array<std::int64_t, 4> totalCounts(const calendar::ElapsedSpan& span);

// One row of the results screen below the heading: its role, where it starts,
// its colour, and the texts written there one after another.
struct ResultsLine {
    ResultsRole role;
    int row;
    int column;
    int colour;
    std::vector<std::string> items;

    std::string text() const;  // the items joined, as they show on the row
};

// The rows of the results screen for a span, one for each role in the order of
// ResultsRole, the closing prompt last.
std::vector<ResultsLine> resultsLines(const calendar::ElapsedSpan& span);

// Clears the screen and draws the whole results screen, ending with the
// prompt, where the screen's input point is left: the program waits there.
void drawResultsScreen(surface::GraphicsTextScreen& screen, const calendar::ElapsedSpan& span);

}  // namespace daywell::screens

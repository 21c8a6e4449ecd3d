#include "screens/results_screen.hpp"

#include <array>
#include <string_view>

#include "devices/colours.hpp"
#include "screens/frame.hpp"
#include "screens/number_text.hpp"

namespace daywell::screens {

namespace {

// Where a row stands: the row and column of its first character, and its colour.
struct Place {
    int row;
    int column;
    int colour;
};

// The rows of the roles, in the order of ResultsRole.
constexpr std::array<Place, 10> kPlaces = {{
    {6, 33, devices::kCyan},    // congratulation
    {8, 29, devices::kCyan},    // lead-in
    {10, 24, devices::kCyan},   // span
    {12, 22, devices::kCyan},   // total days, after the totals' lead-in
    {13, 41, devices::kCyan},   // total hours, each number under the days'
    {14, 41, devices::kCyan},   // total minutes
    {15, 41, devices::kCyan},   // total seconds
    {17, 36, devices::kCyan},   // praise
    {21, 13, devices::kGreen},  // encouragement
    {24, 15, devices::kGreen},  // closing prompt
}};

// The rows of the four totals, in the order of kTotalsWording.
constexpr std::array<ResultsRole, 4> kTotalRoles = {ResultsRole::totalDays, ResultsRole::totalHours,
                                                    ResultsRole::totalMinutes,
                                                    ResultsRole::totalSeconds};

// A count's words as the screen writes them after the number: `gap`, the unit
// in the plural, and the words after it.
std::string pluralWords(const CountWording& wording, std::string_view gap) {
    std::string words;
    words.reserve(gap.size() + wording.unit.size() + 1 + wording.after.size());
    words.append(gap).append(wording.unit).append(1, 's').append(wording.after);
    return words;
}

}  // namespace

std::string ResultsLine::text() const {
    std::string joined;
    for (const std::string& item : items) {
        joined += item;
    }
    return joined;
}

std::array<std::int64_t, 3> spanCounts(const calendar::ElapsedSpan& span) {
    return {span.years, span.months, span.days};
}

std::array<std::int64_t, 4> totalCounts(const calendar::ElapsedSpan& span) {
    const calendar::Totals totals = calendar::totalsOf(span);
    return {totals.days, totals.hours, totals.minutes, totals.seconds};
}

std::vector<ResultsLine> resultsLines(const calendar::ElapsedSpan& span) {
    // Each item made once, in place (a list of ready lines would be copied
    // into the vector, every text a second time).
    std::vector<ResultsLine> lines;
    lines.reserve(kPlaces.size());
    const auto line = [&lines](ResultsRole role) -> std::vector<std::string>& {
        const Place& place = kPlaces[static_cast<std::size_t>(role)];
        return lines.emplace_back(ResultsLine{role, place.row, place.column, place.colour, {}})
            .items;
    };
    line(ResultsRole::congratulation).emplace_back(kCongratulation);
    line(ResultsRole::leadIn).emplace_back(kLeadIn);

    std::vector<std::string>& spanItems = line(ResultsRole::span);
    const auto counts = spanCounts(span);
    for (std::size_t at = 0; at < counts.size(); ++at) {
        spanItems.push_back(printedNumberText(counts[at]));
        spanItems.push_back(pluralWords(kSpanWording[at], ""));
    }

    const auto totals = totalCounts(span);
    for (std::size_t at = 0; at < totals.size(); ++at) {
        std::vector<std::string>& items = line(kTotalRoles[at]);
        if (at == 0) {
            items.emplace_back(kTotalsLeadIn);
        }
        items.push_back(groupedNumberText(totals[at]));
        items.push_back(pluralWords(kTotalsWording[at], " "));
    }

    line(ResultsRole::praise).emplace_back(kPraise);
    line(ResultsRole::encouragement).emplace_back(kEncouragement);
    line(ResultsRole::closingPrompt).emplace_back(kClosingPrompt);
    return lines;
}

void drawResultsScreen(surface::GraphicsTextScreen& screen, const calendar::ElapsedSpan& span) {
    screen.clearScreen();
    drawFrameAndHeading(screen);
    drawCreditLine(screen);
    int colour = devices::kCyan;
    const std::vector<ResultsLine> lines = resultsLines(span);
    for (const ResultsLine& line : lines) {
        if (line.colour != colour) {
            colour = line.colour;
            screen.setColors(colour, devices::kBlack);
        }
        screen.placeCursor(line.row, line.column);
        for (const std::string& item : line.items) {
            screen.writeText(item);
        }
        screen.endLine();
    }
    // The program waits for a key at the closing prompt, the last line.
    screen.setInputPoint(lines.back().row, lines.back().column, false);
}

}  // namespace daywell::screens

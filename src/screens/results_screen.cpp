#include "screens/results_screen.hpp"

#include <initializer_list>
#include <string_view>

#include "devices/colours.hpp"
#include "screens/frame.hpp"
#include "screens/number_text.hpp"

namespace daywell::screens {

std::string ResultsLine::text() const {
    std::string joined;
    for (const std::string& item : items) {
        joined += item;
    }
    return joined;
}

std::vector<ResultsLine> resultsLines(const calendar::ElapsedSpan& span) {
    const calendar::Totals totals = calendar::totalsOf(span);
    using devices::kCyan;
    using devices::kGreen;
    // Each item made once, in place (a list of ready lines would be copied
    // into the vector, every text a second time).
    std::vector<ResultsLine> lines;
    lines.reserve(10);
    const auto line = [&lines](int row, int column, int colour,
                               std::initializer_list<std::string_view> items) {
        ResultsLine& added = lines.emplace_back(ResultsLine{row, column, colour, {}});
        added.items.assign(items.begin(), items.end());
    };
    line(6, 33, kCyan, {"CONGRATULATIONS!"});
    line(8, 29, kCyan, {"You have been sober for"});
    line(10, 24, kCyan,
         {printedNumberText(span.years), "years,", printedNumberText(span.months), "months, and",
          printedNumberText(span.days), "days!"});
    line(12, 22, kCyan, {"That is a total of ", groupedNumberText(totals.days), " days, or"});
    line(13, 41, kCyan, {groupedNumberText(totals.hours), " hours, or"});
    line(14, 41, kCyan, {groupedNumberText(totals.minutes), " minutes, or"});
    line(15, 41, kCyan, {groupedNumberText(totals.seconds), " seconds!"});
    line(17, 36, kCyan, {"Great Job!"});
    line(21, 13, kGreen, {"You are definitely keeping Sobriety as your daily Priority!"});
    line(24, 15, kGreen, {"Press [SPACE] for another date. Any other key to exit."});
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

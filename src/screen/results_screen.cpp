/*
 * Turns an elapsed span into a table of placed, coloured lines and draws that table over a fresh
 * frame. Keeping the table apart from the drawing lets printAnswer use the same wording through
 * text(), with no screen involved.
 */
#include "screen/results_screen.hpp"

#include "devices/colours.hpp"
#include "screen/frame.hpp"
#include "screen/number_text.hpp"

namespace daywell::screen {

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
    // "That is a total of " is 19 characters from column 22, so the days start in column 41, level
    // with the hours, minutes and seconds below. printedNumberText brings its own blanks (" 5 "),
    // while groupedNumberText has none ("1,234,567"), hence the blanks in the words after it.
    return {
        {6, 33, kCyan, {"CONGRATULATIONS!"}},
        {8, 29, kCyan, {"You have been sober for"}},
        {10,
         24,
         kCyan,
         {printedNumberText(span.years), "years,", printedNumberText(span.months), "months, and",
          printedNumberText(span.days), "days!"}},
        {12, 22, kCyan, {"That is a total of ", groupedNumberText(totals.days), " days, or"}},
        {13, 41, kCyan, {groupedNumberText(totals.hours), " hours, or"}},
        {14, 41, kCyan, {groupedNumberText(totals.minutes), " minutes, or"}},
        {15, 41, kCyan, {groupedNumberText(totals.seconds), " seconds!"}},
        {17, 36, kCyan, {"Great Job!"}},
        {21, 13, kGreen, {"You are definitely keeping Sobriety as your daily Priority!"}},
        {24, 15, kGreen, {"Press [SPACE] for another date. Any other key to exit."}},
    };
}

void drawResultsScreen(GraphicsTextScreen& screen, const calendar::ElapsedSpan& span) {
    screen.clearScreen();
    drawFrameAndHeading(screen);
    drawCreditLine(screen);
    // This must match the colour drawFrameAndHeading leaves set, because setColors runs below just
    // when a line's colour differs.
    int colour = devices::kCyan;
    for (const ResultsLine& line : resultsLines(span)) {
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
}

}  // namespace daywell::screen

// The results screen: the congratulation, the span in years, months and days,
// the four totals, the encouragement and the closing prompt.
#pragma once

#include <string>
#include <vector>

#include "calendar/elapsed.hpp"
#include "surface/graphics_text_screen.hpp"

namespace daywell::screens {

// One row of the results screen below the heading: where it starts, its
// colour, and the texts written there one after another.
struct ResultsLine {
    int row;
    int column;
    int colour;
    std::vector<std::string> items;

    std::string text() const;  // the items joined, as they show on the row
};

// The rows of the results screen for a span, top to bottom, with the four
// totals of calendar::totalsOf.
std::vector<ResultsLine> resultsLines(const calendar::ElapsedSpan& span);

// Clears the screen and draws the whole results screen, ending with the
// prompt, where the screen's input point is left: the program waits there.
void drawResultsScreen(surface::GraphicsTextScreen& screen, const calendar::ElapsedSpan& span);

}  // namespace daywell::screens

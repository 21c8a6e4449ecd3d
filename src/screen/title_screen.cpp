#include "screen/title_screen.hpp"

#include "entry/field_editor.hpp"
#include "entry/todays_date.hpp"

namespace daywell::screen {

namespace {

constexpr int kFrameColour = kGreen;

}  // namespace

void drawFrameAndHeading(GraphicsTextScreen& screen) {
    screen.selectGraphicsMode();
    screen.setColors(kCyan, kBlack);
    screen.drawLine(8, 8, 631, 8, kFrameColour);
    screen.drawLine(631, 8, 631, 471, kFrameColour);
    screen.drawLine(631, 471, 8, 471, kFrameColour);
    screen.drawLine(8, 471, 8, 8, kFrameColour);
    writeLine(screen, 3, 24, "Welcome to the Daywell!");
}

void drawCreditLine(GraphicsTextScreen& screen) {
    writeLine(screen, 28, 19, creditText);
    screen.drawCircle(circleMark.x, circleMark.y, circleMark.radius);
}

void drawTitleScreen(GraphicsTextScreen& screen, platform::Clock& clock) {
    drawFrameAndHeading(screen);
    writeLine(screen, 6, 37, "Today is:");
    writeLine(screen, 11, 30, "Is this correct [y/n]?");
    drawCreditLine(screen);
    entry::drawFieldBox(screen, entry::kTodaysDateField);
    writeLine(screen, entry::kTodaysDateField.row, entry::kTodaysDateField.column,
              entry::readDate(clock));
    entry::drawFieldBox(screen, entry::kAnswerField);
}

}  // namespace daywell::screen

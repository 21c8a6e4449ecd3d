#include "screen/title_screen.hpp"

#include "entry/field_editor.hpp"
#include "entry/todays_date.hpp"

namespace daywell::screen {

namespace {

constexpr int kTextColour = 3;
constexpr int kFrameColour = 2;

void writeLine(GraphicsTextScreen& screen, int row, int column, std::string_view text) {
    screen.placeCursor(row, column);
    screen.writeText(text);
    screen.endLine();
}

}  // namespace

void drawFrameAndHeading(GraphicsTextScreen& screen) {
    screen.selectGraphicsMode();
    screen.setColors(kTextColour, 0);
    screen.drawLine(8, 8, 631, 8, kFrameColour);
    screen.drawLine(631, 8, 631, 471, kFrameColour);
    screen.drawLine(631, 471, 8, 471, kFrameColour);
    screen.drawLine(8, 471, 8, 8, kFrameColour);
    writeLine(screen, 3, 24, "Welcome to the Daywell!");
}

void drawCreditLine(GraphicsTextScreen& screen) {
    writeLine(screen, 28, 19, kCreditText);
    screen.drawCircle(kCircleX, kCircleY, kCircleRadius);
}

void drawTitleScreen(GraphicsTextScreen& screen, platform::Clock& clock) {
    drawFrameAndHeading(screen);
    writeLine(screen, 6, 37, "Today is:");
    writeLine(screen, 11, 30, "Is this correct [y/n]?");
    drawCreditLine(screen);
    const entry::InputField dateField{8, 36, 10};
    entry::drawFieldBox(screen, dateField);
    writeLine(screen, dateField.row, dateField.column, entry::readDate(clock));
    entry::drawFieldBox(screen, entry::InputField{13, 40, 1});
}

}  // namespace daywell::screen

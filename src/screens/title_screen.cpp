/*
 * Draws the title screen and its two later changes as separate steps over one surface.
 * drawTitleScreen comes first, since the other two draw over what it left and don't clear the
 * screen.
 */
#include "screens/title_screen.hpp"

#include <cassert>

#include "screens/fields.hpp"
#include "screens/frame.hpp"

namespace daywell::screens {

void drawTitleScreen(surface::GraphicsTextScreen& screen, std::string_view todayText) {
    assert(static_cast<int>(todayText.size()) == kTodaysDateField.length);
    drawFrameAndHeading(screen);
    surface::writeLine(screen, 6, 37, "Today is:");
    surface::writeLine(screen, 11, 30, "Is this correct [y/n]?");
    drawCreditLine(screen);
    drawFieldBox(screen, kTodaysDateField);
    surface::writeLine(screen, kTodaysDateField.row, kTodaysDateField.column, todayText);
    drawFieldBox(screen, kAnswerField);
}

void drawTodaysDateRequest(surface::GraphicsTextScreen& screen) {
    // The new heading spans columns 22 to 47, so it covers all of "Today is:" in columns 37 to 45
    // without erasing first.
    surface::writeLine(screen, 6, 22, "Please input today's date:");
    surface::writeLine(screen, kTodaysDateField.row, kTodaysDateField.column, "          ");
    drawFieldBox(screen, kTodaysDateField);
}

void drawSobrietyPrompt(surface::GraphicsTextScreen& screen) {
    surface::writeLine(screen, 17, 33, "Please input your");
    surface::writeLine(screen, 19, 28, "Sobriety Date [mm-dd-yyyy]");
    drawFieldBox(screen, kSobrietyField);
}

}  // namespace daywell::screens

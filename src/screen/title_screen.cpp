/*
 * Draws the opening questions in stages on one screen: the driver clears it before
 * drawTitleScreen, and the two later prompts draw over what is there.
 */
#include "screen/title_screen.hpp"

#include <cassert>

#include "screen/fields.hpp"
#include "screen/frame.hpp"

namespace daywell::screen {

void drawTitleScreen(GraphicsTextScreen& screen, std::string_view todayText) {
    assert(static_cast<int>(todayText.size()) == kTodaysDateField.length);
    drawFrameAndHeading(screen);
    writeLine(screen, 6, 37, "Today is:");
    writeLine(screen, 11, 30, "Is this correct [y/n]?");
    drawCreditLine(screen);
    drawFieldBox(screen, kTodaysDateField);
    writeLine(screen, kTodaysDateField.row, kTodaysDateField.column, todayText);
    // The answer's box comes last because drawFieldBox leaves the cursor on the field, ready for
    // typing.
    drawFieldBox(screen, kAnswerField);
}

void drawTodaysDateRequest(GraphicsTextScreen& screen) {
    // These 26 characters cover columns 22 to 47 and so overwrite "Today is:" at 37 to 45 without
    // a clear.
    writeLine(screen, 6, 22, "Please input today's date:");
    writeLine(screen, kTodaysDateField.row, kTodaysDateField.column, "          ");
    drawFieldBox(screen, kTodaysDateField);
}

void drawSobrietyPrompt(GraphicsTextScreen& screen) {
    writeLine(screen, 17, 33, "Please input your");
    writeLine(screen, 19, 28, "Sobriety Date [mm-dd-yyyy]");
    drawFieldBox(screen, kSobrietyField);
}

}  // namespace daywell::screen

/*
 * Draws the surroundings shared by the title and results screens; the frame goes first, as it sets
 * the cyan that the credit line and its circle are drawn in.
 */
#include "screens/frame.hpp"

#include "devices/colours.hpp"

namespace daywell::screens {

void drawFrameAndHeading(surface::GraphicsTextScreen& screen) {
    screen.selectGraphicsMode();
    screen.setColors(devices::kCyan, devices::kBlack);
    screen.drawLine(8, 8, 631, 8, devices::kGreen);
    screen.drawLine(631, 8, 631, 471, devices::kGreen);
    screen.drawLine(631, 471, 8, 471, devices::kGreen);
    screen.drawLine(8, 471, 8, 8, devices::kGreen);
    surface::writeLine(screen, 3, 24, "Welcome to the Daywell!");
}

void drawCreditLine(surface::GraphicsTextScreen& screen) {
    // Row 28 is the lowest that can end without scrolling the picture, provided creditText stops
    // before column 80.
    surface::writeLine(screen, 28, 19, creditText);
    screen.drawCircle(circleMark.x, circleMark.y, circleMark.radius);
}

}  // namespace daywell::screens

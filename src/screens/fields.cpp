/*
 * Works out a field's box in pixels from its text position and draws it, leaving the cursor where
 * typing starts.
 */
#include "screens/fields.hpp"

#include <cassert>

#include "devices/colours.hpp"

namespace daywell::screens {

BoxEdges fieldBoxEdges(const InputField& field) {
    // For row 21, column 36, length 10 the cells span pixels 280 to 359 across and 320 to 335
    // down; the box is 276, 362, 316, 336.
    const int left = 8 * (field.column - 1) - 4;
    return BoxEdges{left, 8 * (field.column - 1) + 8 * field.length + 2, 16 * (field.row - 1) - 4,
                    16 * field.row};
}

void drawFieldBox(surface::GraphicsTextScreen& screen, const InputField& field) {
    assert(field.row >= 1 && field.row <= devices::kTextRows && field.column >= 1 &&
           field.length >= 1 && field.column + field.length - 1 <= devices::kTextColumns);
    // Selecting the mode turns the foreground white, so setColors has to follow it.
    screen.selectGraphicsMode();
    screen.setColors(devices::kCyan, devices::kBlack);
    screen.placeCursor(field.row, field.column);
    const BoxEdges box = fieldBoxEdges(field);
    screen.drawLine(box.left, box.top, box.right, box.top, devices::kGreen);
    screen.drawLine(box.right, box.top, box.right, box.bottom, devices::kGreen);
    screen.drawLine(box.right, box.bottom, box.left, box.bottom, devices::kGreen);
    screen.drawLine(box.left, box.bottom, box.left, box.top, devices::kGreen);
}

}  // namespace daywell::screens

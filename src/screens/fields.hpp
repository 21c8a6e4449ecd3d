// Where the program's boxed input fields stand, and their boxes.
//
// A field is a run of text cells on one row with a thin green box around it;
// entry/field_editor fills it one keystroke at a time.
#pragma once

#include "surface/graphics_text_screen.hpp"

namespace daywell::screens {

struct InputField {
    int row = 1;     // text row, 1 to 30
    int column = 1;  // first column, 1 to 80
    int length = 1;  // characters, at least 1; the field ends at column + length - 1 <= 80
};

// The program's three fields.
inline constexpr InputField kAnswerField{13, 40, 1};      // "Is this correct [y/n]?"
inline constexpr InputField kTodaysDateField{8, 36, 10};  // today's date, shown and corrected
inline constexpr InputField kSobrietyField{21, 36, 10};   // the sobriety date

// The pixel rectangle of a field's box: three blank pixels left of and above
// the cells, two to the right, and the bottom line on the next row's first
// pixel row.
struct BoxEdges {
    int left, right, top, bottom;
};
BoxEdges fieldBoxEdges(const InputField& field);

// Draws the field's box in colour 2 (top, right, bottom, left) over whatever
// the screen shows, and leaves the text cursor on the field's first cell.
// Precondition: the field lies on the screen (asserted).
void drawFieldBox(surface::GraphicsTextScreen& screen, const InputField& field);

}  // namespace daywell::screens

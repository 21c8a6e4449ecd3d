// Boxed input fields, filled one keystroke at a time.
//
// A field is a run of text cells on one row with a thin green box around it.
// The editor shows a block where the next character goes, takes only the
// accepted characters, honours backspace, and is finished the moment its last
// character is typed: there is no Enter.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/devices.hpp"
#include "screen/graphics_text_screen.hpp"

namespace daywell::entry {

struct InputField {
    int row = 1;     // text row, 1 to 30
    int column = 1;  // first column, 1 to 80
    int length = 1;  // characters, at least 1; the field ends at column + length - 1
};

// The program's three fields.
inline constexpr InputField kAnswerField{13, 40, 1};      // "Is this correct [y/n]?"
inline constexpr InputField kTodaysDateField{8, 36, 10};  // today's date, shown and corrected
inline constexpr InputField kSobrietyField{21, 36, 10};   // the sobriety date

// The 17 characters every field accepts, compared exactly.
inline constexpr std::string_view kAcceptedCharacters = "1234567890-/\\YyNn";
inline constexpr int kBackspace = 8;
inline constexpr std::uint8_t kBlockCursor = 219;

bool isAcceptedCharacter(int code);
// Whether a text is one the sobriety field could hold: `length` accepted characters.
bool isFieldText(std::string_view text, int length);

// The pixel rectangle of a field's box: three blank pixels left of and above
// the cells, two to the right, and the bottom line on the next row's first
// pixel row.
struct BoxEdges {
    int left, right, top, bottom;
};
BoxEdges fieldBoxEdges(const InputField& field);

// Draws the field's box in colour 2 (top, right, bottom, left) over whatever
// the screen shows, and leaves the text cursor on the field's first cell.
void drawFieldBox(screen::GraphicsTextScreen& screen, const InputField& field);

// Shows the picture, then waits for one keystroke (see platform::Keyboard).
int readKey(screen::GraphicsTextScreen& screen, platform::Keyboard& keyboard);

// Runs the editor: returns the field's text, exactly `length` accepted
// characters as typed, once the last one is typed. Returns nothing when the
// keyboard ends (kEndOfInput); the field is left as it stands.
std::optional<std::string> editField(screen::GraphicsTextScreen& screen,
                                     platform::Keyboard& keyboard, const InputField& field);

}  // namespace daywell::entry

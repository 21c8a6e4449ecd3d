// The one display surface: a 640 x 480, 16-colour picture and its text cells.
//
// The picture is addressed as pixels for lines and circles and as 80 x 30 text
// cells of 8 x 16 pixels. It lives in memory (a ScreenImage); the Display
// device presents it and the Speaker sounds the beep. Rows and columns are
// 1-based, pixels are (0, 0) at the top left. Everything drawn can be read back
// pixel by pixel, and, beside the pixels, the screen records what it drew into
// each text cell as it draws it (devices::ScreenRecord says what the record
// holds).
#pragma once

#include <cstdint>
#include <string_view>

#include "calendar/dates.hpp"
#include "devices/devices.hpp"

namespace daywell::surface {

struct TextCursor {
    int row = 1;     // 1 to 30
    int column = 1;  // 1 to 80

    friend bool operator==(const TextCursor&, const TextCursor&) = default;
};

class GraphicsTextScreen {
  public:
    GraphicsTextScreen(devices::Display& display, devices::Speaker& speaker);

    // Switches to the 640 x 480 16-colour mode, unless it is on already.
    //
    // On the switch every pixel becomes 0, the palette the standard one and the
    // cursor (1, 1); a screen in the mode keeps its picture, palette and
    // cursor. foregroundColor becomes 15 either way. The display is asked for
    // the mode only the first time; returns false when it cannot provide it
    // (nothing is drawn then).
    bool selectGraphicsMode();
    // Sets the foreground colour and the background's palette entry.
    //
    // foregroundColor becomes `foreground` (low four bits); palette index 0
    // shows `background`, a code of the 64-colour EGA set (0 is black), and
    // indices 1 to 15 the standard palette. Nothing drawn changes its indices.
    void setColors(int foreground, int background);
    // Every pixel to 0, every cell blank, no input point, the cursor to (1, 1).
    void clearScreen();
    // Moves the cursor; draws nothing.
    //
    // Precondition: row 1-30, column 1-80 (asserted).
    void placeCursor(int row, int column);
    // Writes a text at the cursor, one glyph to a cell.
    //
    // Each character's glyph goes into the whole cell at the cursor (glyph in
    // foregroundColor, the rest of the cell 0), advancing one column, and on
    // past column 80 to the next row. A text that does not fit on the rest of
    // the row (and is at most 80 long) starts on the next row. No character is
    // a control: every code is drawn as its glyph.
    void writeText(std::string_view text);
    // Moves the cursor to column 1 of the next row, or scrolls.
    //
    // On rows 29 and 30 the screen scrolls instead: rows 1-29 move up one text
    // row, row 29 becomes blank, row 30 stays, and the cursor goes to (29, 1).
    void endLine();
    // Draws the straight line between two pixels, both ends included.
    //
    // In `colour` (low four bits), one pixel per step along the longer axis.
    // Pixels outside the screen are skipped.
    //
    // (On a display that shows the record alone, Display::showsPixels, every
    // drawing here records what it draws and marks its rows, and writes no
    // pixel.)
    void drawLine(int x1, int y1, int x2, int y2, int colour);
    // Draws the one-pixel outline of the circle of `radius` around (x, y).
    //
    // In foregroundColor; the inside is untouched. Clipped like drawLine.
    void drawCircle(int x, int y, int radius);
    // Records where the program waits for a key; draws nothing.
    //
    // In cell (row, column), the cursor of a field when `field`
    // (devices::InputPoint). Precondition: row 1-30, column 1-80 (asserted).
    void setInputPoint(int row, int column, bool field);
    // Records that the program waits at no place of the screen.
    void clearInputPoint();
    // Records a field's finished text, and why the program refuses what was typed.
    //
    // devices::ScreenRecord's finishedField and notice, kept until the next
    // present has shown them. Draws nothing.
    void setFinishedField(std::string_view text);
    void setNotice(std::string_view text);
    // Records the sobriety date the results screen just drawn answers for
    // (devices::ScreenRecord's sobrietyDate, kept until the next clear). Draws
    // nothing.
    void setSobrietyDate(const calendar::DateParts& date);
    // Shows the picture, then sounds the speaker's 800 Hz tone and its pause.
    void beep();
    // The standard palette again, and the display given back as it was at start.
    void restoreDisplay();

    // Shows the picture as it is now; called before every keyboard wait.
    //
    // The image's changedRows (devices/devices.hpp) tells the display which rows
    // were drawn since it last showed it; once shown, the record's finished
    // field and notice are emptied.
    void present();

    const devices::ScreenImage& image() const { return image_; }
    TextCursor textCursor() const { return cursor_; }
    int foregroundColor() const { return foreground_; }
    bool inGraphicsMode() const { return inMode_; }

  private:
    // Marks the text rows holding pixel rows `top` to `bottom` as changed.
    void markChanged(int top, int bottom);
    // Marks `rows` (bit r - 1 for row r) as drawn into: changed since the last
    // present, and no longer blank.
    void touch(std::uint32_t rows) {
        image_.changedRows |= rows;
        blankRows_ &= ~rows;
    }
    // Every pixel 0 and every cell blank; only the rows not blank already are
    // written (and so marked as changed).
    void clearRows();
    void setPixel(int x, int y, int colour);
    void drawCell(std::uint8_t code);
    void scrollUp();

    devices::Display& display_;
    devices::Speaker& speaker_;
    // Whether the display shows the pixels: where it shows the record alone,
    // none is drawn (nor even cleared).
    const bool drawsPixels_;
    devices::ScreenImage image_;
    TextCursor cursor_;
    // The rows whose pixels are all 0 and whose cells are all blank in the
    // record, as they are after a clear and before anything is drawn there.
    std::uint32_t blankRows_ = devices::ScreenImage::kEveryRow;
    int foreground_ = 15;
    bool inMode_ = false;
    bool modeRefused_ = false;
};

// Writes one row of text the one way text is written: place the cursor, write
// the text, end the line.
void writeLine(GraphicsTextScreen& screen, int row, int column, std::string_view text);

// The colour EGA code `code` (0 to 63, low six bits used) stands for.
devices::Rgb egaColor(int code);

}  // namespace daywell::surface

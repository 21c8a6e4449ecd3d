// The devices seam: the four things Daywell needs from the machine.
//
// Small abstract interfaces. Every front end (the terminal, the window) and
// every test implements them; the program's core sees nothing else of the
// platform. Key codes are in devices/keys.hpp, the colours' names in
// devices/colours.hpp, and what a front end gives in frontends/front_end.hpp.
//
// The core draws into an in-memory ScreenImage and hands it to the Display to
// present; it never reads pixels back from a device. All calls come from the
// program's one thread, in the order the program makes them:
//
//   takeMode                    once, at the first selectGraphicsMode
//   present                     before every readKey and every beep (a display
//                               may hold a picture back while the next key is
//                               already waiting; see Display::present)
//   readKey / beep / readDate / setDate   as the program goes
//   giveBack                    once, at the end (also after a failed takeMode)
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "calendar/dates.hpp"

namespace daywell::devices {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 30;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

using Palette = std::array<Rgb, 16>;

// The standard palette of the VGA 640 x 480 16-colour mode.
inline constexpr Palette kVgaPalette = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

// What is drawn over a text cell with lines and circles, as bits of
// CellRecord::drawn. A side is crossed where a line has a pixel on each side of
// it, one step apart along the line: the cells on either side both record it
// (the right side of one cell and the left side of the next), and the four
// sides pick the box-drawing character the cell shows. A middle is crossed by
// a level line that covers at least half the cell's width there, or by an
// upright one that covers at least a third of its height, whatever sides it
// crosses besides.
inline constexpr std::uint8_t kLineLeft = 1;
inline constexpr std::uint8_t kLineRight = 2;
inline constexpr std::uint8_t kLineTop = 4;
inline constexpr std::uint8_t kLineBottom = 8;
inline constexpr std::uint8_t kLineAcross = 16;  // the level middle
inline constexpr std::uint8_t kLineDown = 32;    // the upright middle
inline constexpr std::uint8_t kCircleMark = 64;  // a circle whose centre lies in the cell
inline constexpr std::uint8_t kLineSides = kLineLeft | kLineRight | kLineTop | kLineBottom;

// What the screen drew into one text cell.
struct CellRecord {
    // The code page 437 character last written there; 32 (space) where nothing
    // has been written since the last clear.
    std::uint8_t character = ' ';
    // The palette index (0 to 15) it was written in: the ink of its glyph; 0
    // where nothing has been written.
    std::uint8_t ink = 0;
    // The lines and marks drawn over it since (kLineLeft and the rest).
    std::uint8_t drawn = 0;
    // The palette index of the last line drawn across it; 0 where none was. A
    // line in colour 0 is drawn in the background: it shows as no line.
    std::uint8_t lineColour = 0;

    friend bool operator==(const CellRecord&, const CellRecord&) = default;
};

// Where the program waits for a key, when it waits at a place of the screen.
struct InputPoint {
    int row = 0;     // 1 to 30; 0: the program waits at no place of the screen
    int column = 0;  // 1 to 80
    // True for a field's cursor: the cell where the next character typed goes,
    // which shows the block and holds no text. False for a prompt: the point
    // is its first character.
    bool field = false;

    bool waiting() const { return row != 0; }
    friend bool operator==(const InputPoint&, const InputPoint&) = default;
};

// What the screen drew into its text cells, recorded as it drew it, beside the
// pixels: what they mean, for a display that shows text cells rather than
// pixels, or reads the screen out. Nothing in it is worked out from pixels.
//
// - Writing a character rewrites its whole cell, as it does the cell's pixels:
//   the character and its ink are recorded, the lines and marks drawn there
//   are erased, and so are the sides its neighbours share with it (the line
//   no longer crosses into the cell).
// - A line drawn later is drawn over the text: the cell keeps its character
//   and records the line's sides and middles, and its colour. Only the pixels
//   on the screen count; a step of a line that goes diagonally through the
//   corner of four cells crosses none of their sides.
// - A circle records kCircleMark in the cell that holds its centre (none when
//   the centre is off the screen); its outline crosses no side.
// - The scroll moves the record as it moves the pixels: rows 2 to 29 to rows 1
//   to 28, row 29 blank, row 30 as it was. The sides that faced a row that is
//   no longer beside them are erased, and the input point moves with its row
//   (gone with row 1, kept on row 30).
// - A clear, and the start of the graphics mode, make every cell blank and
//   clear the input point.
// - The input point is the program's to set, never the drawing's: the field
//   editor sets it on its cursor's cell and clears it when the field ends; a
//   screen that waits for a key at a prompt sets it on the prompt's first
//   character.
// - Two texts beside the cells are what the program says that no pixel
//   shows, for a display that reads the screen out: finishedField and notice.
//   The program sets them; nothing drawn, no clear and no scroll touches them.
//   Each is kept until the next present has shown it: the screen empties both
//   once present has returned, so that each is presented once.
// - The sobriety date the results screen answers for is the program's too:
//   the driver sets it once it has drawn the results, and a clear (or the
//   start of the graphics mode) empties it, so that it is set exactly while
//   the results screen is shown. No drawing, no scroll and no present touch
//   it.
struct ScreenRecord {
    // Cell (row r, column c), both 1-based, is [(r - 1) * 80 + (c - 1)].
    using Cells = std::array<CellRecord, kTextColumns * kTextRows>;

    static constexpr int index(int row, int column) {
        return (row - 1) * kTextColumns + (column - 1);
    }

    Cells cells{};
    InputPoint input;
    // The text of the field whose last character was typed since the last
    // present, as typed; empty when none was. The field editor sets it as the
    // field ends: the program goes on at once, often to a cleared screen, so
    // the picture that shows the field whole may never be presented.
    std::string finishedField;
    // Why the program refused what was typed since the last present, as one
    // sentence of plain ASCII text without a line feed, such as "02-30-1991
    // cannot be used: February 1991 has no day 30."; empty when nothing was
    // refused. The driver sets it as it refuses a date; the pixels show the
    // refusal only as a beep, or not at all, and the title screen again.
    std::string notice;
    // The sobriety date the results screen shown answers for, as the program
    // counted from it; empty on every other screen.
    std::optional<calendar::DateParts> sobrietyDate;

    const CellRecord& cell(int row, int column) const { return cells[index(row, column)]; }
    std::uint8_t character(int row, int column) const { return cell(row, column).character; }
    friend bool operator==(const ScreenRecord&, const ScreenRecord&) = default;
};

// What the screen shows, as the core holds it.
struct ScreenImage {
    // A new image: every pixel 0, every cell blank, the standard palette.
    ScreenImage() : pixels{} {}
    // The same, except that the pixels are left unwritten: the image of a
    // screen shown from its record alone (Display::showsPixels), whose pixels
    // nobody reads. Not writing them is the point: 300 KB never touched.
    struct WithoutPixels {};
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
    explicit ScreenImage(WithoutPixels) {}

    // Palette indices 0 to 15, row by row: pixel (x, y) is pixels[y * 640 + x].
    std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels;
    // What was drawn into the text cells: the characters, lines, marks and
    // input point (ScreenRecord).
    ScreenRecord record;
    // The colours the indices stand for.
    Palette palette = kVgaPalette;
    // The text rows drawn into since the image was last presented: bit r - 1
    // for row r, standing for that row's 16 pixel rows and its 80 cells of the
    // record. A display that keeps the image it last showed need only take
    // these rows' pixels, or cells, again (the input point, the texts and the
    // palette are small enough to take whole). Whoever draws
    // into the image sets the bits; the screen empties them once present has
    // returned. A new image has every bit set.
    std::uint32_t changedRows = kEveryRow;

    static constexpr std::uint32_t kEveryRow = (std::uint32_t{1} << kTextRows) - 1;

    std::uint8_t pixel(int x, int y) const { return pixels[y * kScreenWidth + x]; }

    // The rows a display that last took `taken` (nullptr: none yet) must take
    // of this image now: those drawn since, when it is the same image, and
    // every row of any other.
    std::uint32_t rowsToTake(const ScreenImage* taken) const {
        return this == taken ? changedRows : kEveryRow;
    }
};

// The display: a 640 x 480 picture in 16 colours.
class Display {
  public:
    virtual ~Display() = default;
    // Switches to showing Daywell's picture, keeping what is needed to give the
    // display back. Returns false when this display cannot show a 640 x 480
    // 16-colour picture; nothing has changed then.
    virtual bool takeMode() = 0;
    // Shows `image` exactly (each pixel in its palette colour; a text display
    // shows what its record holds). Returns once it is visible; except that
    // while the next key is already waiting, a display may keep the picture
    // (a copy of what it shows it from: `image` is not looked at after the
    // call) without showing it, since the key will make it old at once. A kept picture is shown,
    // whole, before readKey blocks waiting for a key that is not there yet, before a beep sounds
    // and in giveBack; a later present replaces it. Called only after takeMode succeeded.
    virtual void present(const ScreenImage& image) = 0;
    // Shows a picture still kept by present, then puts the display back as it
    // was before takeMode. Safe to call when takeMode failed or was never
    // called, and more than once.
    virtual void giveBack() = 0;
    // False for a display that shows the screen from its record alone (text
    // cells, lines of text): the screen then draws no pixels at all, and the
    // images it presents hold their record, palette and changed rows, with
    // pixels that are not to be read. The same answer every time it is asked.
    virtual bool showsPixels() const { return true; }
};

// The keyboard, read one keystroke at a time.
class Keyboard {
  public:
    virtual ~Keyboard() = default;
    // Blocks until a keystroke is available, without echo and without using the
    // processor while it waits; before it blocks, the last picture presented is
    // visible (see Display::present). Returns the one character code (1 to 255) the
    // key produces, kKeyWithoutCharacter for keys that produce none, or
    // kEndOfInput; once kEndOfInput has been returned, every later call returns
    // it at once. Keys pressed before the call are returned first, in order.
    virtual int readKey() = 0;
};

// The beep: its tone and how long after the tone began beep returns (eight
// ticks of the PC's 18.2 Hz timer).
inline constexpr int kBeepFrequencyHz = 800;
inline constexpr int kBeepToneMs = 247;
inline constexpr int kBeepPauseMs = 440;

// The speaker.
class Speaker {
  public:
    virtual ~Speaker() = default;
    // Sounds an 800 Hz tone for 0.247 s and returns about 0.44 s after the tone
    // began (where there is no sound, the pause alone), the last picture
    // presented visible before the tone. Keys pressed meanwhile are kept for
    // readKey. A terminating signal cuts the pause short, and after one no
    // tone sounds.
    virtual void beep() = 0;
};

// The clock's date. The time of day is never read or changed.
class Clock {
  public:
    virtual ~Clock() = default;
    // Today's date as the clock holds it: a real date.
    virtual calendar::DateParts readDate() = 0;
    // Makes `date` today's date. The program has already checked it (a real
    // date, year 1980 to 2099). Returns false when the platform refuses; the
    // clock is unchanged then.
    virtual bool setDate(const calendar::DateParts& date) = 0;
    // Undoes every correction setDate made, once, at the program's end: the
    // clock is left as it would be had the program never set it. Does nothing
    // when no setDate succeeded. The clock itself keeps what it needs for that;
    // a clock that keeps its correction apart from the machine's date just
    // drops it.
    virtual void restoreDate() = 0;
};

// The devices one run of the program uses.
struct Devices {
    Display& display;
    Keyboard& keyboard;
    Speaker& speaker;
    Clock& clock;
};

}  // namespace daywell::devices

// The devices seam: the four things Daywell needs from the machine, as small
// abstract interfaces. Every front end (the terminal, the window) and every test
// implements them; the program's core sees nothing else of the platform.
// Key codes are in devices/keys.hpp, the colours' names in devices/colours.hpp,
// and what a front end gives in frontends/front_end.hpp.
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

// What the screen shows, as the core holds it.
struct ScreenImage {
    // Palette indices 0 to 15, row by row: pixel (x, y) is pixels[y * 640 + x].
    std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels{};
    // The code page 437 character last written into each text cell, row by row:
    // cell (row r, column c), both 1-based, is cells[(r - 1) * 80 + (c - 1)].
    // 32 (space) where nothing has been written since the last clear.
    std::array<std::uint8_t, kTextColumns * kTextRows> cells{};
    // The colours the indices stand for.
    Palette palette = kVgaPalette;
    // The text rows drawn into since the image was last presented: bit r - 1
    // for row r, standing for that row's 16 pixel rows. A display that keeps
    // the image it last showed need only take these rows' pixels again (the
    // cells and the palette are small enough to take whole). Whoever draws
    // into the image sets the bits; the screen empties them once present has
    // returned. A new image has every bit set.
    std::uint32_t changedRows = kEveryRow;

    static constexpr std::uint32_t kEveryRow = (std::uint32_t{1} << kTextRows) - 1;

    std::uint8_t pixel(int x, int y) const { return pixels[y * kScreenWidth + x]; }
    std::uint8_t cell(int row, int column) const {
        return cells[(row - 1) * kTextColumns + (column - 1)];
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
    // shows the cells). Returns once it is visible; except that while the next
    // key is already waiting, a display may keep the picture (a copy: `image`
    // is not looked at after the call) without showing it, since the key will
    // make it old at once. A kept picture is shown, whole, before readKey
    // blocks waiting for a key that is not there yet, before a beep sounds and
    // in giveBack; a later present replaces it. Called only after takeMode
    // succeeded.
    virtual void present(const ScreenImage& image) = 0;
    // Shows a picture still kept by present, then puts the display back as it
    // was before takeMode. Safe to call when takeMode failed or was never
    // called, and more than once.
    virtual void giveBack() = 0;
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

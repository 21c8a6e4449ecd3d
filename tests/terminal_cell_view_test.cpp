// The terminal's view of the picture: one terminal cell per text cell, read
// from the screen's record of what it drew, the lines as box-drawing
// characters. The screens and lines are drawn by the real screen; what the
// terminal should show is written out by hand.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "entry/field_editor.hpp"
#include "frontends/terminal/cell_view.hpp"
#include "program/driver.hpp"
#include "screens/results_screen.hpp"
#include "screens/title_screen.hpp"
#include "surface/graphics_text_screen.hpp"
#include "testing/memory_devices.hpp"

namespace {

using daywell::calendar::DateParts;
using daywell::frontends::cellAt;
using daywell::frontends::CellView;
using daywell::frontends::cellView;
using daywell::surface::GraphicsTextScreen;
using daywell::testing::MemoryDisplay;
using daywell::testing::RecordingSpeaker;
using daywell::testing::SettableClock;

constexpr int kGreen = 2;
constexpr int kCyan = 3;

// Columns `first` to `last` of a row, as the terminal shows them.
std::u32string rowText(const CellView& view, int row, int first = 1, int last = 80) {
    std::u32string text;
    for (int column = first; column <= last; ++column) {
        text += cellAt(view, row, column).character;
    }
    return text;
}

std::u32string repeat(char32_t c, int times) {
    return std::u32string(times, c);
}
std::u32string blanks(int count) {
    return std::u32string(count, U' ');
}

// A framed row: blank column 1, the frame's sides in columns 2 and 79.
std::u32string framedRow(const std::u32string& inside) {
    return U" \u2502" + inside + U"\u2502 ";
}

class CellViewTest : public ::testing::Test {
  protected:
    CellViewTest() : screen(display, speaker) {
        screen.selectGraphicsMode();
        screen.setColors(kCyan, 0);
        screen.clearScreen();
    }

    void write(int row, int column, std::string_view text) {
        screen.placeCursor(row, column);
        screen.writeText(text);
        screen.endLine();
    }
    CellView view() const { return cellView(screen.image().record); }

    MemoryDisplay display;
    RecordingSpeaker speaker;
    GraphicsTextScreen screen;
};

TEST_F(CellViewTest, TitleScreenShowsTheFrameTheBoxesAndTheTextsInTheirColours) {
    daywell::screens::drawTitleScreen(screen, "06-15-2026");
    const CellView cells = view();

    // The frame: lines 8 pixels inside the picture's edges, so in the middle
    // of rows 1 and 30 and along the outer edges of columns 2 and 79.
    EXPECT_EQ(rowText(cells, 1), U" \u250C" + repeat(U'\u2500', 76) + U"\u2510 ");
    EXPECT_EQ(rowText(cells, 30), U" \u2514" + repeat(U'\u2500', 76) + U"\u2518 ");
    for (const int row : {2, 4, 5, 10, 15, 20, 25, 29}) {
        EXPECT_EQ(rowText(cells, row), framedRow(blanks(76))) << "row " << row;
    }
    EXPECT_EQ(rowText(cells, 3), framedRow(blanks(21) + U"Welcome to the Daywell!" + blanks(32)));
    EXPECT_EQ(rowText(cells, 6, 35, 46), U"  Today is: ");
    // The date's box, x 276 to 362, y 108 to 128: columns 35 to 46, rows 7 to 9.
    EXPECT_EQ(rowText(cells, 7, 35, 46), U"\u250C" + repeat(U'\u2500', 10) + U"\u2510");
    EXPECT_EQ(rowText(cells, 8, 35, 46), U"\u250206-15-2026\u2502");
    EXPECT_EQ(rowText(cells, 9, 35, 46), U"\u2514" + repeat(U'\u2500', 10) + U"\u2518");
    EXPECT_EQ(rowText(cells, 11, 30, 51), U"Is this correct [y/n]?");
    // The answer's box, x 308 to 322, y 188 to 208: columns 39 to 41, rows 12 to 14.
    EXPECT_EQ(rowText(cells, 12, 38, 42), U" \u250C\u2500\u2510 ");
    EXPECT_EQ(rowText(cells, 13, 38, 42), U" \u2502 \u2502 ");
    EXPECT_EQ(rowText(cells, 14, 38, 42), U" \u2514\u2500\u2518 ");
    // The circle around the "c" leaves the credit line readable.
    EXPECT_EQ(
        rowText(cells, 28),
        framedRow(blanks(16) + U"One day at a time.  \u00A9 2026 the Daywell team." + blanks(16)));

    EXPECT_EQ(cellAt(cells, 1, 2).colour, kGreen);
    EXPECT_EQ(cellAt(cells, 30, 79).colour, kGreen);
    EXPECT_EQ(cellAt(cells, 7, 35).colour, kGreen);
    EXPECT_EQ(cellAt(cells, 13, 41).colour, kGreen);
    EXPECT_EQ(cellAt(cells, 3, 24).colour, kCyan);
    EXPECT_EQ(cellAt(cells, 8, 36).colour, kCyan);
    EXPECT_EQ(cellAt(cells, 28, 39).colour, kCyan);
    EXPECT_EQ(cellAt(cells, 2, 40).colour, 0);
}

TEST_F(CellViewTest, FieldBoxUnderABlockCursorKeepsItsBottomLine) {
    // The box's bottom line lies on the first pixel row of row 22, right under
    // the full block of the cursor in row 21: the block is text, not a line.
    daywell::screens::drawFieldBox(screen, daywell::screens::InputField{21, 36, 10});
    write(21, 36, "03-\xDB");
    const CellView cells = view();
    EXPECT_EQ(rowText(cells, 20, 35, 46), U"\u250C" + repeat(U'\u2500', 10) + U"\u2510");
    EXPECT_EQ(rowText(cells, 21, 35, 46), U"\u250203-\u2588      \u2502");
    EXPECT_EQ(rowText(cells, 22, 35, 46), U"\u2514" + repeat(U'\u2500', 10) + U"\u2518");
    EXPECT_EQ(cellAt(cells, 21, 39).colour, kCyan);
}

TEST_F(CellViewTest, ResultsScreenShowsItsTextInItsColoursInsideTheFrame) {
    daywell::screens::drawResultsScreen(screen, daywell::calendar::ElapsedSpan{7, 2, 27, 2645});
    const CellView cells = view();
    EXPECT_EQ(rowText(cells, 1), U" \u250C" + repeat(U'\u2500', 76) + U"\u2510 ");
    EXPECT_EQ(rowText(cells, 6, 33, 48), U"CONGRATULATIONS!");
    EXPECT_EQ(rowText(cells, 24),
              framedRow(blanks(12) + U"Press [SPACE] for another date. Any other key to exit." +
                        blanks(10)));
    EXPECT_EQ(cellAt(cells, 28, 39), (daywell::frontends::TerminalCell{U'\u00A9', kCyan}));
    EXPECT_EQ(cellAt(cells, 6, 33).colour, kCyan);
    EXPECT_EQ(cellAt(cells, 21, 13).colour, kGreen);
    EXPECT_EQ(cellAt(cells, 24, 15).colour, kGreen);
}

struct LinesCase {
    const char* name;
    std::vector<std::array<int, 4>> lines;  // x1, y1, x2, y2, drawn in green
    std::u32string row5;                    // columns 12 to 16 of row 5 (y 64 to 79)
};

// Row 5 covers y 64 to 79; columns 12 to 16 cover x 88 to 127, column 13 is
// x 96 to 103.
const LinesCase kLinesCases[] = {
    {"line along the cells", {{0, 72, 639, 72}}, U"\u2500\u2500\u2500\u2500\u2500"},
    {"ends inside cells", {{100, 72, 112, 72}}, U" \u2576\u2500\u2574 "},
    {"crossing", {{0, 72, 639, 72}, {100, 0, 100, 479}}, U"\u2500\u253C\u2500\u2500\u2500"},
    {"corner down and right",
     {{100, 72, 639, 72}, {100, 72, 100, 479}},
     U" \u250C\u2500\u2500\u2500"},
    {"corner up and left", {{0, 72, 100, 72}, {100, 0, 100, 72}}, U"\u2500\u2518   "},
    {"junction to the right",
     {{100, 72, 639, 72}, {100, 0, 100, 479}},
     U" \u251C\u2500\u2500\u2500"},
    {"junction downwards",
     {{0, 72, 639, 72}, {100, 72, 100, 479}},
     U"\u2500\u252C\u2500\u2500\u2500"},
    {"junction upwards, drawn right to left",
     {{639, 72, 0, 72}, {100, 72, 100, 0}},
     U"\u2500\u2534\u2500\u2500\u2500"},
    {"on a cell's first pixel column", {{104, 0, 104, 479}}, U"  \u2502  "},
    {"wholly inside one cell", {{97, 70, 102, 70}}, U" \u2500   "},
    {"upright, wholly inside one cell", {{100, 66, 100, 73}}, U" \u2502   "},
    {"a dot is too small to show", {{98, 70, 99, 70}}, U"     "},
    {"a short upright stub is too small to show", {{100, 66, 100, 70}}, U"     "},
    {"from off the screen", {{-40, 72, 100, 72}}, U"\u2500\u2574   "},
    {"sloping across a side", {{96, 70, 111, 73}}, U" \u2576\u2574  "},
    {"sloping through a corner, into row 6", {{100, 76, 106, 82}}, U"     "},
};

TEST_F(CellViewTest, LinesShowAsTheBoxCharactersOfTheSidesTheyCross) {
    for (const LinesCase& c : kLinesCases) {
        screen.clearScreen();
        for (const auto& [x1, y1, x2, y2] : c.lines) {
            screen.drawLine(x1, y1, x2, y2, kGreen);
        }
        const CellView cells = view();
        EXPECT_EQ(rowText(cells, 5, 12, 16), c.row5) << c.name;
        EXPECT_EQ(cellAt(cells, 5, 13).colour, c.row5[1] == U' ' ? 0 : kGreen) << c.name;
    }
}

struct OverlapCase {
    const char* name;
    std::function<void(GraphicsTextScreen&)> draw;
    std::array<std::u32string, 3> rows;  // columns 11 to 15 of rows 4, 5 and 6
    int colour;                          // the colour column 13 of row 5 shows in
};

// The level line runs through the middle of row 5 (y 72), the upright one
// through column 13 (x 100); the text goes into row 5, column 13.
void levelLine(GraphicsTextScreen& screen) {
    screen.drawLine(0, 72, 639, 72, kGreen);
}
void uprightLine(GraphicsTextScreen& screen) {
    screen.drawLine(100, 0, 100, 479, kGreen);
}
void writeAt13(GraphicsTextScreen& screen, std::string_view text) {
    daywell::surface::writeLine(screen, 5, 13, text);
}

const std::u32string kNone = U"     ";
const std::u32string kLevel = U"\u2500\u2500\u2500\u2500\u2500";
const std::u32string kUpright = U"  \u2502  ";

const OverlapCase kOverlapCases[] = {
    {"text written over a line erases the line in its cell",
     [](GraphicsTextScreen& s) {
         levelLine(s);
         writeAt13(s, "A");
     },
     {kNone, U"\u2500\u2574A\u2576\u2500", kNone},
     kCyan},
    {"a line drawn over text leaves the text",
     [](GraphicsTextScreen& s) {
         writeAt13(s, "A");
         levelLine(s);
     },
     {kNone, U"\u2500\u2500A\u2500\u2500", kNone},
     kCyan},
    {"a line drawn again over the text joins up",
     [](GraphicsTextScreen& s) {
         levelLine(s);
         writeAt13(s, "A");
         levelLine(s);
     },
     {kNone, U"\u2500\u2500A\u2500\u2500", kNone},
     kCyan},
    {"a space written over a line erases it too",
     [](GraphicsTextScreen& s) {
         levelLine(s);
         writeAt13(s, " ");
     },
     {kNone, U"\u2500\u2574 \u2576\u2500", kNone},
     0},
    {"text over a crossing erases all four arms in its cell",
     [](GraphicsTextScreen& s) {
         levelLine(s);
         uprightLine(s);
         writeAt13(s, "A");
     },
     {U"  \u2575  ", U"\u2500\u2574A\u2576\u2500", U"  \u2577  "},
     kCyan},
    {"a crossing drawn over text",
     [](GraphicsTextScreen& s) {
         writeAt13(s, "A");
         levelLine(s);
         uprightLine(s);
     },
     {kUpright, U"\u2500\u2500A\u2500\u2500", kUpright},
     kCyan},
    {"text in the background colour shows nothing, and erases",
     [](GraphicsTextScreen& s) {
         levelLine(s);
         s.setColors(0, 0);
         writeAt13(s, "A");
     },
     {kNone, U"\u2500\u2574 \u2576\u2500", kNone},
     0},
    {"a line drawn in the background colour over a line rubs it out",
     [](GraphicsTextScreen& s) {
         levelLine(s);
         s.drawLine(0, 72, 639, 72, 0);
     },
     {kNone, kNone, kNone},
     0},
    {"the block of a field beside a line: the line ends at it",
     [](GraphicsTextScreen& s) {
         levelLine(s);
         writeAt13(s, "\xDB");
     },
     {kNone, U"\u2500\u2574\u2588\u2576\u2500", kNone},
     kCyan},
};

TEST_F(CellViewTest, TextAndLinesInTheSameCells) {
    for (const OverlapCase& c : kOverlapCases) {
        screen.clearScreen();
        screen.setColors(kCyan, 0);
        c.draw(screen);
        const CellView cells = view();
        for (int row = 4; row <= 6; ++row) {
            EXPECT_EQ(rowText(cells, row, 11, 15), c.rows[row - 4]) << c.name << ", row " << row;
        }
        EXPECT_EQ(cellAt(cells, 5, 13).colour, c.colour) << c.name;
    }
}

TEST_F(CellViewTest, ACircleAroundALetterShowsAsTheSignItMakes) {
    // Row 10, column 20: x 152 to 159, y 144 to 159.
    struct Case {
        const char* name;
        std::string letter;
        std::function<void(GraphicsTextScreen&)> draw;  // after the letter is written
        std::u32string shown;                           // columns 19 to 21 of row 10
    };
    const auto ring = [](GraphicsTextScreen& s) { s.drawCircle(155, 152, 6); };
    // The circle's outline reaches into the cells on either side, and shows
    // there as nothing.
    const Case cases[] = {
        {"c", "c", ring, U" \u00A9 "},
        {"C", "C", ring, U" \u00A9 "},
        {"r", "r", ring, U" \u00AE "},
        {"R", "R", ring, U" \u00AE "},
        {"another letter stays itself", "x", ring, U" x "},
        {"a line through it is no mark", "c",
         [](GraphicsTextScreen& s) { s.drawLine(0, 152, 639, 152, kGreen); }, U"\u2500c\u2500"},
        {"a circle around the next cell", "c",
         [](GraphicsTextScreen& s) { s.drawCircle(163, 152, 6); }, U" c "},
        {"written again after the circle", "c",
         [ring](GraphicsTextScreen& s) {
             ring(s);
             daywell::surface::writeLine(s, 10, 20, "c");
         },
         U" c "},
        {"a circle around a blank cell", " ", ring, U"   "},
    };
    for (const Case& c : cases) {
        screen.clearScreen();
        daywell::surface::writeLine(screen, 10, 20, c.letter);
        c.draw(screen);
        EXPECT_EQ(rowText(view(), 10, 19, 21), c.shown) << c.name;
    }
}

TEST_F(CellViewTest, ClearedScreenIsBlankAndTextKeepsItsColour) {
    daywell::screens::drawTitleScreen(screen, "06-15-2026");
    screen.clearScreen();
    const CellView blank = view();
    for (int row = 1; row <= 30; ++row) {
        ASSERT_EQ(rowText(blank, row), blanks(80)) << "row " << row;
    }
    screen.setColors(kGreen, 0);
    write(24, 15, "Press [SPACE]");
    const CellView cells = view();
    EXPECT_EQ(rowText(cells, 24, 15, 27), U"Press [SPACE]");
    EXPECT_EQ(cellAt(cells, 24, 15).colour, kGreen);
}

// A character shows in the ink it was written in, whatever is drawn over it
// and whatever its neighbours hold; a line in the colour of the last line
// drawn across the cell.
TEST_F(CellViewTest, EachCellShowsTheColourItWasDrawnIn) {
    constexpr int kYellow = 14;
    constexpr int kBrown = 6;
    // Letters on either side of column 64/65, and in the last two columns.
    write(5, 64, "ab");
    screen.setColors(kBrown, 0);
    write(6, 79, "xy");
    // A yellow line across the first of two letters (row 8, column 10: x 72 to 79).
    screen.setColors(kCyan, 0);
    write(8, 10, "mn");
    screen.drawLine(73, 120, 78, 120, kYellow);
    // Neighbours of different colours.
    write(10, 40, "p");
    screen.setColors(kYellow, 0);
    write(10, 41, "q");
    // A brown line along row 20 (x 80 to 159: columns 11 to 20), a yellow one
    // over part of it (x 96 to 111: columns 13 and 14).
    screen.drawLine(80, 312, 159, 312, kBrown);
    screen.drawLine(96, 312, 111, 312, kYellow);

    struct Shown {
        int row;
        int column;
        char32_t character;
        int colour;
    };
    const Shown shown[] = {
        {5, 64, U'a', kCyan},         {5, 65, U'b', kCyan},         {6, 79, U'x', kBrown},
        {6, 80, U'y', kBrown},        {8, 10, U'm', kCyan},         {8, 11, U'n', kCyan},
        {10, 40, U'p', kCyan},        {10, 41, U'q', kYellow},      {20, 12, U'\u2500', kBrown},
        {20, 13, U'\u2500', kYellow}, {20, 14, U'\u2500', kYellow}, {20, 15, U'\u2500', kBrown},
        {20, 20, U'\u2574', kBrown},
    };
    const CellView cells = view();
    for (const Shown& s : shown) {
        EXPECT_EQ(
            cellAt(cells, s.row, s.column),
            (daywell::frontends::TerminalCell{s.character, static_cast<std::uint32_t>(s.colour)}))
            << "row " << s.row << ", column " << s.column;
    }
}

// The scroll moves the lines with the pixels: a line down column 13 of every
// row loses its arms across the row that scrolled off and the blank row 29.
TEST_F(CellViewTest, AScrollMovesTheLinesWithTheText) {
    screen.drawLine(100, 0, 100, 479, kGreen);
    write(29, 1, "last");  // ending row 29 scrolls
    const CellView cells = view();
    EXPECT_EQ(cellAt(cells, 1, 13).character, U'\u2577');  // no row above it now
    EXPECT_EQ(cellAt(cells, 2, 13).character, U'\u2502');
    EXPECT_EQ(cellAt(cells, 28, 13).character, U'\u2575');  // the blank row 29 below it
    EXPECT_EQ(cellAt(cells, 29, 13).character, U' ');
    EXPECT_EQ(cellAt(cells, 30, 13).character, U'\u2502');  // the line wholly inside the row
    EXPECT_EQ(rowText(cells, 28, 1, 4), U"last");
}

// A display that keeps its cells as the terminal does: only the rows the image
// marks as changed made again, all of them for another image than last time.
class RowWiseCellDisplay : public daywell::devices::Display {
  public:
    explicit RowWiseCellDisplay(bool pixels) : pixels_(pixels) {}
    bool takeMode() override { return true; }
    void giveBack() override {}
    bool showsPixels() const override { return pixels_; }
    void present(const daywell::devices::ScreenImage& image) override {
        daywell::frontends::updateCellRows(kept, image.record, image.rowsToTake(presented_));
        presented_ = &image;
        ++presents;
        if (kept != cellView(image.record)) {
            ++mismatches;
        }
    }

    CellView kept{};
    int presents = 0;
    int mismatches = 0;  // presents after which kept differed from the whole view

  private:
    const bool pixels_;
    const daywell::devices::ScreenImage* presented_ = nullptr;
};

// The cells made again row by row, for the rows each picture marks as changed,
// are the whole view of its record after every present of a whole run: each
// screen, each key typed into a field, erased, refused or beeped at.
TEST(CellViewRowWise, EqualsTheWholeViewAfterEveryPresentOfAWholeRun) {
    const char* const runs[] = {
        "y03-20-1991\x1b",
        "n12-22-2026y03-20-1991q",
        "n02-29-1999y03-20-1991\x1b",
        "y02-30-1991y03-20-1991\x1b",
        "y06-16-1998y03-20-1991\x1b",
        "y03-20-1991 y01-01-1900\x1b",
        "n12-22-2026n02/29/2024y02-29-2000x",
        "y03-2\b\b\b3-20-1991\r",
        "x\ty03-20-1991\r",
        ("y0\b\b\b\x7f"
         "1-01-2000\x1b"),
        "n12/31/1999y03-2",
        "yy\r\r\t\t99-99-9999\b\b\b\b\b\b\b\b\b\b\b03-20-1991\x1b",
    };
    for (const bool pixels : {false, true}) {
        for (const char* keys : runs) {
            SCOPED_TRACE(std::string(keys) + (pixels ? " (pixels drawn)" : " (record alone)"));
            RowWiseCellDisplay display(pixels);
            RecordingSpeaker speaker;
            SettableClock clock{DateParts{1998, 6, 15}};
            daywell::testing::ScriptedKeyboard keyboard(keys);
            const daywell::devices::Devices devices{display, keyboard, speaker, clock};
            daywell::program::runProgram(devices);
            EXPECT_GT(display.presents, 5);
            EXPECT_EQ(display.mismatches, 0);
        }
    }
}

}  // namespace

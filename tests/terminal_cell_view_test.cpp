// The terminal's view of the picture: one terminal cell per text cell, the
// drawn lines worked out from the image's pixels as box-drawing characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/field_editor.hpp"
#include "frontends/terminal/cell_view.hpp"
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
    CellView view() const { return cellView(screen.image()); }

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
    {"on a cell's first pixel column", {{104, 0, 104, 479}}, U"  \u2502  "},
    {"wholly inside one cell", {{97, 70, 102, 70}}, U" \u2500   "},
    {"a dot is too small to show", {{98, 70, 99, 70}}, U"     "},
};

TEST_F(CellViewTest, LinesShowAsTheBoxCharactersTheirPixelsMake) {
    for (const LinesCase& c : kLinesCases) {
        screen.clearScreen();
        for (const auto& [x1, y1, x2, y2] : c.lines) {
            screen.drawLine(x1, y1, x2, y2, kGreen);
        }
        EXPECT_EQ(rowText(view(), 5, 12, 16), c.row5) << c.name;
    }
}

TEST_F(CellViewTest, TextAndLinesInTheSameCells) {
    // Text written over a line erases the line in its cell: the line now ends
    // on either side of it.
    screen.drawLine(0, 72, 639, 72, kGreen);
    write(5, 13, "A");
    EXPECT_EQ(rowText(view(), 5, 11, 15), U"\u2500\u2574A\u2576\u2500");

    // A line drawn over text leaves the text readable.
    screen.clearScreen();
    write(5, 13, "A");
    screen.drawLine(0, 72, 639, 72, kGreen);
    const CellView over = view();
    EXPECT_EQ(rowText(over, 5, 11, 15), U"\u2500\u2500A\u2500\u2500");
    EXPECT_EQ(cellAt(over, 5, 13).colour, kCyan);

    // A space over the block erases it.
    screen.clearScreen();
    write(5, 13, "\xDB");
    EXPECT_EQ(cellAt(view(), 5, 13).character, U'\u2588');
    write(5, 13, " ");
    EXPECT_EQ(cellAt(view(), 5, 13), (daywell::frontends::TerminalCell{U' ', 0}));
}

TEST_F(CellViewTest, AMarkAroundALetterShowsAsTheSignItMakes) {
    // Row 10, column 20: x 152 to 159, y 144 to 159.
    struct Case {
        std::string letter;
        bool ringed;
        char32_t shown;
    };
    const Case cases[] = {
        {"c", true, U'\u00A9'}, {"C", true, U'\u00A9'}, {"r", true, U'\u00AE'},
        {"x", true, U'x'},      {"c", false, U'c'},
    };
    for (const Case& c : cases) {
        screen.clearScreen();
        write(10, 20, c.letter);
        if (c.ringed) {
            screen.drawCircle(155, 152, 6);
        } else {
            screen.drawLine(0, 152, 639, 152, kGreen);  // a line through it is no mark
        }
        EXPECT_EQ(cellAt(view(), 10, 20).character, c.shown) << c.letter << " " << c.ringed;
    }
}

TEST_F(CellViewTest, ClearedScreenIsBlankAndTextKeepsItsColour) {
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

// A cell shows the colour most of its ink has, the glyph's pixels and the
// lines' apart, wherever the cell is and whatever its neighbours hold.
TEST_F(CellViewTest, EachCellShowsTheColourMostOfItsInkHas) {
    constexpr int kYellow = 14;
    constexpr int kBrown = 6;
    constexpr int kBlue = 1;
    // Letters on either side of column 64/65, and in the last two columns.
    write(5, 64, "ab");
    screen.setColors(kBrown, 0);
    write(6, 79, "xy");
    // Two letters side by side, a short yellow mark under the first one only
    // (row 8, column 10: x 72 to 79, y 112 to 127).
    screen.setColors(kCyan, 0);
    write(8, 10, "mn");
    screen.drawLine(73, 127, 76, 127, kYellow);
    // A brown line (a colour of two bits) along row 20, one pixel of it blue;
    // a line of two colours half and half is the lower colour's.
    screen.drawLine(80, 312, 159, 312, kBrown);
    screen.drawLine(100, 312, 100, 312, kBlue);
    screen.drawLine(200, 312, 203, 312, kYellow);
    screen.drawLine(204, 312, 207, 312, kBlue);
    // Neighbours of different colours.
    write(10, 40, "p");
    screen.setColors(kYellow, 0);
    write(10, 41, "q");
    screen.setColors(kCyan, 0);
    // A letter with some of its pixels rubbed out keeps its colour.
    write(22, 30, "W");
    screen.drawLine(232, 344, 239, 344, 0);

    struct Shown {
        int row;
        int column;
        char32_t character;
        int colour;
    };
    const Shown shown[] = {
        {5, 64, U'a', kCyan},        {5, 65, U'b', kCyan},       {6, 79, U'x', kBrown},
        {6, 80, U'y', kBrown},       {8, 10, U'm', kCyan},       {8, 11, U'n', kCyan},
        {10, 40, U'p', kCyan},       {10, 41, U'q', kYellow},    {20, 12, U'\u2500', kBrown},
        {20, 13, U'\u2500', kBrown}, {20, 26, U'\u2500', kBlue}, {22, 30, U'W', kCyan},
    };
    const CellView cells = view();
    for (const Shown& s : shown) {
        EXPECT_EQ(
            cellAt(cells, s.row, s.column),
            (daywell::frontends::TerminalCell{s.character, static_cast<std::uint32_t>(s.colour)}))
            << "row " << s.row << ", column " << s.column;
    }
}

}  // namespace

// The graphics text screen, checked pixel by pixel in the image it holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calendar/date_text.hpp"
#include "screens/fields.hpp"
#include "screens/notices.hpp"
#include "screens/results_screen.hpp"
#include "screens/title_screen.hpp"
#include "surface/graphics_text_screen.hpp"
#include "testing/memory_devices.hpp"
#include "testing/screen_reader.hpp"
#include "testing/watching_keyboard.hpp"

namespace {

using daywell::calendar::DateParts;
using daywell::devices::CellRecord;
using daywell::devices::InputPoint;
using daywell::devices::kScreenHeight;
using daywell::devices::kScreenWidth;
using daywell::devices::kVgaPalette;
using daywell::devices::Rgb;
using daywell::devices::ScreenImage;
using daywell::devices::ScreenRecord;
using daywell::surface::GraphicsTextScreen;
using daywell::surface::TextCursor;
using daywell::testing::cellRect;
using daywell::testing::cellText;
using daywell::testing::countPixels;
using daywell::testing::kPixelsPerCell;
using daywell::testing::MemoryDisplay;
using daywell::testing::RecordingSpeaker;
using daywell::testing::SettableClock;
// Where char is signed, a code above 127 becomes negative here, so a test that compares this with
// the record's unsigned characters has to cast it to std::uint8_t first.
constexpr char kBlock = static_cast<char>(daywell::devices::kBlockCursor);

// A free function beside the fixture's write(), because the lambdas in the table of drawing steps
// capture nothing and are handed only the screen. The cursor has to be placed first, since
// writeText starts from wherever it stands.
void writeAt(GraphicsTextScreen& screen, int row, int column, const char* text) {
    screen.placeCursor(row, column);
    screen.writeText(text);
}

// A screen in the graphics mode, colours 3 on 0, on in-memory devices.
class ScreenTest : public ::testing::Test {
  protected:
    // The mode comes before the colours: selecting it again is expected to put the foreground at
    // 15, so colour 3, which many tests count by, has to be set last. A failed assertion here
    // keeps the test's own body from running.
    void SetUp() override {
        ASSERT_TRUE(screen.selectGraphicsMode());
        screen.setColors(3, 0);
    }

    // This is the live image, not a snapshot. A test that compares before and after has to copy it
    // into a ScreenImage of its own, or it would compare the image with itself.
    const ScreenImage& image() const { return screen.image(); }
    void write(int row, int column, const std::string& text) {
        screen.placeCursor(row, column);
        screen.writeText(text);
    }

    // The devices are declared before the screen because members are built in declaration order
    // and destroyed in reverse. The screen is built on both and goes on calling them, so they have
    // to exist first and go last.
    MemoryDisplay display;
    RecordingSpeaker speaker;
    GraphicsTextScreen screen{display, speaker};
};

// A display that counts how often it is asked for the mode, and refuses it.
class RefusingDisplay : public daywell::devices::Display {
  public:
    bool takeMode() override {
        ++asked;
        return false;
    }
    // Should stay at zero in the test below: a screen that was refused the mode must not pass
    // pictures on.
    void present(const ScreenImage&) override { ++presented; }
    void giveBack() override { ++givenBack; }
    int asked = 0;
    int presented = 0;
    int givenBack = 0;
};

// SetUp has already made the first selection, so the test only looks at what that left behind.
// Background 0 is black, so SetUp's colours leave the palette equal to the standard one.
TEST_F(ScreenTest, FirstSelectTakesTheModeOnceAndStartsBlank) {
    EXPECT_EQ(display.modeTaken, 1);
    EXPECT_EQ(countPixels(image(), 0), kScreenWidth * kScreenHeight);
    EXPECT_EQ(image().palette, kVgaPalette);
    EXPECT_EQ(screen.textCursor(), (TextCursor{1, 1}));
    EXPECT_EQ(cellText(image(), 1, 1, 80), std::string(80, ' '));
}

// Only the foreground differs after the second selection: 3 was set just before it and 15 is
// expected after. The pixels, the record, the palette and the cursor stay, and the display is not
// asked for the mode a second time.
TEST_F(ScreenTest, SelectingTheModeAgainKeepsADrawnScreenExactly) {
    daywell::screens::drawTitleScreen(screen, "07-04-1999");
    screen.setColors(3, 1);  // palette index 0 blue, to see that the palette is kept too
    screen.placeCursor(17, 33);
    const ScreenImage before = image();
    // Without some ink in the picture, the comparisons below would also pass on a blank screen.
    ASSERT_GT(countPixels(before, 3), 0);

    ASSERT_TRUE(screen.selectGraphicsMode());

    EXPECT_EQ(image().pixels, before.pixels);
    EXPECT_EQ(image().record, before.record);
    EXPECT_EQ(image().palette, before.palette);
    EXPECT_EQ(screen.textCursor(), (TextCursor{17, 33}));
    EXPECT_EQ(screen.foregroundColor(), 15);
    EXPECT_EQ(display.modeTaken, 1);
}

// The refusal is remembered: the second selection also returns false, but the display's count
// stays at one. Giving the display back still reaches it, though the mode was never taken.
TEST(ScreenModeTest, ADisplayWithoutTheModeIsReportedAndAskedOnlyOnce) {
    RefusingDisplay display;
    RecordingSpeaker speaker;
    GraphicsTextScreen screen(display, speaker);
    EXPECT_FALSE(screen.selectGraphicsMode());
    EXPECT_FALSE(screen.selectGraphicsMode());
    EXPECT_EQ(display.asked, 1);
    EXPECT_FALSE(screen.inGraphicsMode());
    screen.present();
    EXPECT_EQ(display.presented, 0);  // nothing is shown on a display without the mode
    screen.restoreDisplay();          // still safe to give back
    EXPECT_EQ(display.givenBack, 1);
}

TEST_F(ScreenTest, ASpaceOverTheBlockLeavesTheWholeCellBlank) {
    write(21, 36, std::string(1, kBlock));
    // The block inks its whole cell, so a space that cleared only part of the cell would leave
    // colour 3 behind.
    ASSERT_EQ(countPixels(image(), 3, cellRect(21, 36)), kPixelsPerCell);
    ASSERT_EQ(image().record.character(21, 36), static_cast<std::uint8_t>(kBlock));

    write(21, 36, " ");
    EXPECT_EQ(countPixels(image(), 0, cellRect(21, 36)), kPixelsPerCell);
    EXPECT_EQ(image().record.character(21, 36), ' ');
    EXPECT_EQ(countPixels(image(), 0), kScreenWidth * kScreenHeight);
}

// Writing a character paints the background of its cell as well as the ink. If only the ink were
// set, pixels of the wide "W" would show around the dot.
TEST_F(ScreenTest, ACharacterOverAnotherReplacesItCompletely) {
    write(5, 5, "W");
    screen.setColors(2, 0);
    write(5, 5, ".");
    // Nothing of the cyan "W" is left, and the dot has ink of its own colour.
    EXPECT_EQ(countPixels(image(), 3, cellRect(5, 5)), 0);
    EXPECT_GT(countPixels(image(), 2, cellRect(5, 5)), 0);
    EXPECT_EQ(image().record.character(5, 5), '.');
}

// The 44 characters from column 19 fill columns 19 to 62, which leaves the cursor on 63. Row 28 is
// the last row that endLine leaves without a scroll, as the cursor can still move down to row 29,
// so the picture must be unchanged afterwards.
TEST_F(ScreenTest, CreditLengthTextAtRow28EndsItsLineWithoutScrolling) {
    const std::string text = "One day at a time; every day a good day, too";
    ASSERT_EQ(text.size(), 44U);
    write(28, 19, text);
    EXPECT_EQ(screen.textCursor(), (TextCursor{28, 63}));
    EXPECT_EQ(cellText(image(), 28, 19, 44), text);
    EXPECT_EQ(image().record.character(28, 18), ' ');
    EXPECT_EQ(image().record.character(28, 63), ' ');
    EXPECT_EQ(countPixels(image(), 3, cellRect(28, 1, 28, 18)), 0);
    EXPECT_EQ(countPixels(image(), 3, cellRect(28, 63, 28, 80)), 0);

    const ScreenImage before = image();
    screen.endLine();
    EXPECT_EQ(screen.textCursor(), (TextCursor{29, 1}));
    EXPECT_EQ(image().pixels, before.pixels);
    EXPECT_EQ(image().record, before.record);
}

TEST_F(ScreenTest, EndLineMovesToTheNextRowsFirstColumnAndDrawsNothing) {
    screen.placeCursor(3, 24);
    screen.endLine();
    EXPECT_EQ(screen.textCursor(), (TextCursor{4, 1}));
    screen.placeCursor(1, 80);
    screen.endLine();
    EXPECT_EQ(screen.textCursor(), (TextCursor{2, 1}));
    EXPECT_EQ(countPixels(image(), 0), kScreenWidth * kScreenHeight);
}

struct WrapCase {
    const char* name;
    int row, column;
    std::string text;
    TextCursor firstCell;  // where the text's first character lands
    TextCursor after;      // the cursor afterwards
};

// Text that would fit a whole row but not the rest of this one moves down in one piece: ten
// characters at column 75 have six cells left, so they start at (6,1) and end with the cursor on
// column 11. Text over 80 characters starts where it is: from column 10, 71 of the hundred go on
// row 5 and 29 on row 6, leaving the cursor on column 30.
TEST_F(ScreenTest, TextThatDoesNotFitStartsOnTheNextRowAndLongTextWraps) {
    std::string hundred;
    for (int i = 0; i < 100; ++i) {
        hundred += static_cast<char>('a' + i % 26);
    }
    const std::vector<WrapCase> cases = {
        {"fits exactly, cursor wraps", 5, 71, "0123456789", {5, 71}, {6, 1}},
        {"too long for the row", 5, 75, "0123456789", {6, 1}, {6, 11}},
        {"eighty from column 2", 5, 2, std::string(80, 'x'), {6, 1}, {7, 1}},
        {"longer than a row wraps in place", 5, 10, hundred, {5, 10}, {6, 30}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        screen.clearScreen();
        write(c.row, c.column, c.text);
        EXPECT_EQ(screen.textCursor(), c.after);
        TextCursor at = c.firstCell;
        for (const char ch : c.text) {
            ASSERT_EQ(image().record.character(at.row, at.column), static_cast<unsigned char>(ch))
                << "row " << at.row << " column " << at.column;
            // Steps through the cells as the text should have filled them, from column 80 to
            // column 1 of the next row.
            at = at.column == 80 ? TextCursor{at.row + 1, 1} : TextCursor{at.row, at.column + 1};
        }
        if (c.firstCell.row != c.row) {  // the rest of the starting row stays blank
            // There are 81 - column cells from the starting column to the end of the row, for
            // example six from column 75.
            EXPECT_EQ(cellText(image(), c.row, c.column, 81 - c.column),
                      std::string(81 - c.column, ' '));
        }
    }
}

TEST_F(ScreenTest, ControlCodesAreDrawnAsGlyphs) {
    // Carriage return, line feed, bell and backspace take one cell each, so the cursor goes from
    // column 1 to 5 and stays on row 4. Moving to a new line is left to endLine and to wrapping.
    write(4, 1, std::string("\r\n\a\b", 4));
    EXPECT_EQ(screen.textCursor(), (TextCursor{4, 5}));
    EXPECT_EQ(image().record.character(4, 1), '\r');
    EXPECT_EQ(image().record.character(4, 4), '\b');
}

// Fills every row with a distinct character in a distinct column, so that each
// text row's pixels and cells differ from every other's.
void fillRows(GraphicsTextScreen& screen) {
    // Row 1 gets "A" in column 1 and row 30 gets "^" in column 30. One character in those columns
    // never reaches column 80, so filling the screen does not itself cause a scroll.
    for (int row = 1; row <= 30; ++row) {
        screen.placeCursor(row, row);
        screen.writeText(std::string(1, static_cast<char>('A' + row - 1)));
    }
}

// Text row r covers pixel rows 16 * (r - 1) to 16 * r - 1, so row 2 is y 16 to 31. Of the record
// only the characters are compared; the colours are compared through the pixels.
bool sameBand(const ScreenImage& a, int rowA, const ScreenImage& b, int rowB) {
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (a.pixel(x, 16 * (rowA - 1) + y) != b.pixel(x, 16 * (rowB - 1) + y)) {
                return false;
            }
        }
    }
    for (int column = 1; column <= 80; ++column) {
        if (a.record.character(rowA, column) != b.record.character(rowB, column)) {
            return false;
        }
    }
    return true;
}

// Both starting rows must give the same result: old rows 2 to 29 move to 1 to 28, row 29 is
// blanked and takes the cursor, and row 30 stays out of the scroll. The cursor therefore never
// comes to rest on row 30 after a line end.
TEST_F(ScreenTest, EndLineOnRow29Or30ScrollsRowsUpAndKeepsRow30) {
    for (const int row : {29, 30}) {
        SCOPED_TRACE(row);
        screen.clearScreen();
        fillRows(screen);
        const ScreenImage before = image();
        screen.placeCursor(row, 5);
        screen.endLine();
        EXPECT_EQ(screen.textCursor(), (TextCursor{29, 1}));
        for (int r = 1; r <= 28; ++r) {
            EXPECT_TRUE(sameBand(image(), r, before, r + 1)) << "row " << r;
        }
        EXPECT_EQ(countPixels(image(), 0, cellRect(29, 1, 29, 80)), 80 * kPixelsPerCell);
        EXPECT_EQ(cellText(image(), 29, 1, 80), std::string(80, ' '));
        EXPECT_TRUE(sameBand(image(), 30, before, 30));
        // fillRows put the character of row 29 in column 29. The scroll changes its row but not
        // its column.
        EXPECT_EQ(image().record.character(28, 29),
                  'A' + 28);  // the old row 29 character, cell moved too
    }
}

// The "y" lands in column 80, and the wrap after it scrolls just as endLine does there. The "B"
// that fillRows wrote at (2,2) is then at (1,2), which shows that the rows above moved.
TEST_F(ScreenTest, WrapPastColumn80OfRow30Scrolls) {
    fillRows(screen);
    write(30, 79, "xy");  // fits: the cursor wraps past column 80 on the last row
    EXPECT_EQ(screen.textCursor(), (TextCursor{29, 1}));
    EXPECT_EQ(cellText(image(), 30, 79, 2), "xy");  // row 30 stays, with its new text
    EXPECT_EQ(cellText(image(), 29, 1, 80), std::string(80, ' '));
    EXPECT_EQ(image().record.character(1, 2), 'B');
}

// The pixels of one colour, as (x, y) pairs.
std::vector<std::pair<int, int>> pixelsOf(const ScreenImage& image, int colour) {
    // Each pixel is visited once, row by row, so the size of the result is the number of pixels in
    // that colour.
    std::vector<std::pair<int, int>> found;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (image.pixel(x, y) == colour) {
                found.emplace_back(x, y);
            }
        }
    }
    return found;
}

// Both ends count, so x 8 to 631 gives 631 - 8 + 1 = 624 pixels and y 8 to 471 gives 464. The four
// sides run in all four directions, and a line whose ends are the same point is one pixel.
TEST_F(ScreenTest, StraightLinesIncludeBothEnds) {
    struct Case {
        int x1, y1, x2, y2, count;
    };
    for (const Case& c :
         {Case{8, 8, 631, 8, 624}, Case{631, 8, 631, 471, 464}, Case{631, 471, 8, 471, 624},
          Case{8, 471, 8, 8, 464}, Case{5, 5, 5, 5, 1}}) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        screen.clearScreen();
        screen.drawLine(c.x1, c.y1, c.x2, c.y2, 2);
        const auto pixels = pixelsOf(image(), 2);
        EXPECT_EQ(static_cast<int>(pixels.size()), c.count);
        // The same count inside the box around the two ends as on the whole screen means that no
        // pixel was set outside it. The corners need min and max because some cases run leftwards
        // or upwards.
        EXPECT_EQ(countPixels(image(), 2, std::min(c.x1, c.x2), std::min(c.y1, c.y2),
                              std::max(c.x1, c.x2), std::max(c.y1, c.y2)),
                  c.count);
        EXPECT_EQ(image().pixel(c.x1, c.y1), 2);
        EXPECT_EQ(image().pixel(c.x2, c.y2), 2);
    }
    EXPECT_EQ(screen.foregroundColor(), 3);  // lines carry their own colour
}

TEST_F(ScreenTest, LineColourUsesItsLowFourBits) {
    // 18 is 10010 in binary, and its low four bits give colour 2.
    screen.drawLine(0, 0, 9, 0, 16 + 2);
    EXPECT_EQ(countPixels(image(), 2), 10);
}

// Clipping drops the pixels off the screen and leaves the others where the full line would have
// put them. The diagonal from (630,470) keeps x 630 to 639, ten pixels. In the last two lines y -1
// and x 640 are the nearest positions outside the screen.
TEST_F(ScreenTest, PixelsOffTheScreenAreNotDrawn) {
    screen.drawLine(-10, 5, 10, 5, 2);  // x 0 to 10 on screen
    EXPECT_EQ(countPixels(image(), 2), 11);
    screen.clearScreen();
    screen.drawLine(630, 470, 650, 490, 2);  // the diagonal leaves at (639, 479)
    EXPECT_EQ(countPixels(image(), 2), 10);
    EXPECT_EQ(image().pixel(639, 479), 2);
    screen.clearScreen();
    screen.drawLine(-50, -1, 700, -1, 2);  // wholly above the screen
    screen.drawLine(640, 0, 640, 479, 2);  // wholly right of it
    EXPECT_EQ(countPixels(image(), 2), 0);
}

TEST_F(ScreenTest, ASlantedLineSetsOnePixelPerStepAlongItsLongerAxis) {
    struct Case {
        int x1, y1, x2, y2;
    };
    for (const Case& c : {Case{0, 0, 10, 3}, Case{100, 50, 20, 70}, Case{2, 1, 5, 20},
                          Case{300, 400, 310, 390}, Case{10, 10, 20, 20}}) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        screen.clearScreen();
        screen.drawLine(c.x1, c.y1, c.x2, c.y2, 2);
        const int dx = c.x2 - c.x1;
        const int dy = c.y2 - c.y1;
        // The longer axis moves by one pixel at each step; on an exact diagonal either would do,
        // and x is taken. None of the cases is a single point, so the divisions by dx or dy below
        // never divide by zero.
        const bool alongX = std::abs(dx) >= std::abs(dy);
        const int steps = std::max(std::abs(dx), std::abs(dy));
        const auto pixels = pixelsOf(image(), 2);
        EXPECT_EQ(static_cast<int>(pixels.size()), steps + 1);
        EXPECT_EQ(image().pixel(c.x1, c.y1), 2);
        EXPECT_EQ(image().pixel(c.x2, c.y2), 2);
        std::vector<int> perStep(steps + 1, 0);
        for (const auto& [x, y] : pixels) {
            // Each pixel is the nearest one to the ideal line at its step.
            const int step = std::abs(alongX ? x - c.x1 : y - c.y1);
            // The step is used as an index just below, so a stray pixel beyond the end has to stop
            // the test here.
            ASSERT_LE(step, steps);
            ++perStep[step];
            // The ideal position on the shorter axis is worked out from the start of the line.
            // From (0,0) to (10,3), x = 5 gives 1.5, so y may be 1 or 2, both half a pixel away; y
            // = 3 would fail.
            const double ideal = alongX ? c.y1 + static_cast<double>(dy) * (x - c.x1) / dx
                                        : c.x1 + static_cast<double>(dx) * (y - c.y1) / dy;
            EXPECT_LE(std::abs((alongX ? y : x) - ideal), 0.5) << x << "," << y;
        }
        for (int step = 0; step <= steps; ++step) {
            // The total alone would let one step with two pixels make up for a gap elsewhere.
            EXPECT_EQ(perStep[step], 1) << "step " << step;
        }
    }
}

TEST_F(ScreenTest, TheCircleMarkIsAnOutlineOfRadiusSixAroundItsCentre) {
    // Paint the square around the circle in colour 9 first: whatever the
    // outline does not set must keep it.
    for (int y = 428; y <= 452; ++y) {
        // The lines from y 428 to 452, each 25 pixels wide, make a square that reaches 12 pixels
        // from the centre on each side, so a circle of radius 6 lies well inside it.
        screen.drawLine(295, y, 319, y, 9);
    }
    screen.drawCircle(307, 440, 6);

    const auto outline = pixelsOf(image(), 3);
    ASSERT_FALSE(outline.empty());
    // Each limit starts just past the opposite edge of the screen, so the first pixel found
    // replaces it.
    int left = 640, right = -1, top = 480, bottom = -1;
    for (const auto& [x, y] : outline) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        const double distance = std::hypot(x - 307, y - 440);
        EXPECT_LT(std::abs(distance - 6.0), 1.0) << x << "," << y;
        // The outline is the same in all eight octants.
        const int ox = x - 307;
        const int oy = y - 440;
        // Flipping left to right, flipping top to bottom and swapping x with y together produce
        // all eight octants. As each outline pixel has its own three images checked, the three are
        // enough.
        for (const auto& [mx, my] : {std::pair{-ox, oy}, std::pair{ox, -oy}, std::pair{oy, ox}}) {
            EXPECT_EQ(image().pixel(307 + mx, 440 + my), 3) << "mirror of " << x << "," << y;
        }
    }
    EXPECT_EQ(left, 301);
    EXPECT_EQ(right, 313);
    EXPECT_EQ(top, 434);
    EXPECT_EQ(bottom, 446);
    for (const auto& [x, y] :
         {std::pair{301, 440}, std::pair{313, 440}, std::pair{307, 434}, std::pair{307, 446}}) {
        EXPECT_EQ(image().pixel(x, y), 3);
    }
    // Centre and inside untouched; everything else is the paint or the outline.
    EXPECT_EQ(image().pixel(307, 440), 9);
    for (int y = 428; y <= 452; ++y) {
        for (int x = 295; x <= 319; ++x) {
            // The outline may lie only between 5 and 7 pixels from the centre, so anything nearer
            // than 5 must still have the paint. A filled circle would fail here.
            if (std::hypot(x - 307, y - 440) < 5.0) {
                EXPECT_EQ(image().pixel(x, y), 9) << x << "," << y;
            }
        }
    }
    // The square has 625 pixels. Every outline pixel was found within 7 of the centre and so
    // inside the square, which means that this sum also rules out a pixel of the square in some
    // third colour.
    EXPECT_EQ(countPixels(image(), 9) + countPixels(image(), 3), 25 * 25);
}

TEST_F(ScreenTest, CirclesTakeTheForegroundColourAndAreClipped) {
    screen.setColors(12, 0);
    // The circle would reach from -4 to 8 both ways. Its rightmost point, at x 2 + 6 = 8, is on
    // the screen and must be drawn although the left and top parts are cut off.
    screen.drawCircle(2, 2, 6);
    EXPECT_GT(countPixels(image(), 12), 0);
    EXPECT_EQ(countPixels(image(), 12) + countPixels(image(), 0), kScreenWidth * kScreenHeight);
    EXPECT_EQ(image().pixel(8, 2), 12);
}

// The background is a palette change, not a repaint: blank pixels keep index 0, and entry 0 gets
// the new colour. Setting background 0 again therefore brings back the standard palette exactly.
TEST_F(ScreenTest, SetColorsChangesNoPixelAndOnlyPaletteIndexZero) {
    write(10, 10, "Great Job!");
    screen.drawLine(0, 100, 639, 100, 2);
    const ScreenImage before = image();

    screen.setColors(2 + 16, 1);  // foreground's low four bits; background EGA code 1 (blue)
    EXPECT_EQ(screen.foregroundColor(), 2);
    EXPECT_EQ(image().pixels, before.pixels);
    EXPECT_EQ(image().palette[0], (Rgb{0, 0, 170}));
    for (int i = 1; i < 16; ++i) {
        EXPECT_EQ(image().palette[i], kVgaPalette[i]) << i;
    }
    screen.setColors(3, 0);
    EXPECT_EQ(image().palette, kVgaPalette);
    EXPECT_EQ(image().pixels, before.pixels);
}

// Of the six bits, the lower three add 170 to blue, green and red, and the upper three add 85 to
// the same colours in the same order. Code 20 is 16 + 4: 4 gives red 170 and 16 gives green 85.
// Code 56 sets only the upper three, a grey of 85.
TEST(EgaColorTest, CodesOfThe64ColourSet) {
    using daywell::surface::egaColor;
    EXPECT_EQ(egaColor(0), (Rgb{0, 0, 0}));
    EXPECT_EQ(egaColor(7), (Rgb{170, 170, 170}));
    EXPECT_EQ(egaColor(20), (Rgb{170, 85, 0}));  // brown: red and the low green bit
    EXPECT_EQ(egaColor(56), (Rgb{85, 85, 85}));
    EXPECT_EQ(egaColor(63), (Rgb{255, 255, 255}));
}

TEST_F(ScreenTest, ClearScreenBlanksEverythingAndKeepsTheColours) {
    write(12, 22, "That is a total of ");
    screen.drawLine(8, 8, 631, 8, 2);
    screen.drawCircle(307, 440, 6);
    screen.setColors(2, 0);
    screen.placeCursor(20, 20);
    screen.setInputPoint(12, 22, false);
    screen.setSobrietyDate(DateParts{1991, 3, 20});
    screen.clearScreen();
    EXPECT_EQ(screen.foregroundColor(), 2);
    EXPECT_EQ(screen.textCursor(), (TextCursor{1, 1}));
    EXPECT_EQ(countPixels(image(), 0), kScreenWidth * kScreenHeight);
    for (int row = 1; row <= 30; ++row) {
        EXPECT_EQ(cellText(image(), row, 1, 80), std::string(80, ' ')) << row;
    }
    // Nothing of the text, the line, the circle, the input point or the
    // sobriety date is left.
    EXPECT_EQ(image().record, ScreenRecord{});
}

// The record beside the pixels: each cell's character and the ink it was
// written in, and the sides, middles and colour of the lines drawn over it.
TEST_F(ScreenTest, TheRecordKeepsTheTextItsInkAndTheLinesOfEachCell) {
    using daywell::devices::kLineAcross;
    using daywell::devices::kLineBottom;
    using daywell::devices::kLineDown;
    using daywell::devices::kLineLeft;
    using daywell::devices::kLineRight;
    using daywell::devices::kLineTop;
    // Columns are 8 pixels wide and rows 16 high. Column 35 starts at x 272, so the box's level
    // lines cover its last four pixels; column 46 starts at 360 and has only three, 360 to 362.
    // The upright at x 276 takes four pixel rows of row 7 (108 to 111), all sixteen of row 8 and
    // one of row 9, which is why only row 8 has kLineDown.
    daywell::screens::drawFieldBox(screen, daywell::screens::kTodaysDateField);
    // The text's ink differs from the box's colour 2, so a record that mixed up ink and line
    // colour would show.
    screen.setColors(14, 0);
    write(8, 36, "06");
    // The box: x 276 to 362, y 108 to 128, so columns 35 to 46 and rows 7 to
    // 9, the bottom line on row 9's first pixel row.
    struct Cell {
        int row;
        int column;
        CellRecord record;
    };
    const Cell cells[] = {
        // Half of column 35's width is the level lines', none of column 46's.
        {7, 35, {' ', 0, kLineRight | kLineBottom | kLineAcross, 2}},
        {7, 40, {' ', 0, kLineLeft | kLineRight | kLineAcross, 2}},
        {7, 46, {' ', 0, kLineLeft | kLineBottom, 2}},
        {8, 35, {' ', 0, kLineTop | kLineBottom | kLineDown, 2}},
        {8, 36, {'0', 14, 0, 0}},
        {8, 37, {'6', 14, 0, 0}},
        {8, 38, {' ', 0, 0, 0}},
        {9, 35, {' ', 0, kLineTop | kLineRight | kLineAcross, 2}},  // one pixel upright
        {9, 46, {' ', 0, kLineTop | kLineLeft, 2}},
        {10, 35, {' ', 0, 0, 0}},
    };
    // Cells with no text written hold a space with ink 0, even where a line crosses them. The
    // line's colour is kept apart, in the last field.
    for (const Cell& c : cells) {
        EXPECT_EQ(image().record.cell(c.row, c.column), c.record)
            << "row " << c.row << ", column " << c.column;
    }
}

// The scroll moves the input point with its row: off the screen with row 1,
// up a row with rows 2 to 29, nowhere else with row 30.
TEST_F(ScreenTest, TheInputPointMovesWithTheScroll) {
    const struct {
        int row;
        InputPoint after;
    } cases[] = {
        {1, {}}, {2, {1, 7, true}}, {15, {14, 7, true}}, {29, {28, 7, true}}, {30, {30, 7, true}},
    };
    for (const auto& c : cases) {
        screen.clearScreen();
        // The point has to be set after the clear, which removes it. The line end on row 29 then
        // scrolls once, and an empty InputPoint is what remains when its row has left the screen.
        screen.setInputPoint(c.row, 7, true);
        screen.placeCursor(29, 1);
        screen.endLine();
        EXPECT_EQ(image().record.input, c.after) << "row " << c.row;
    }
}

// The results screen waits at its closing prompt.
TEST_F(ScreenTest, TheResultsScreenLeavesTheInputPointOnItsPrompt) {
    // Starts with a point in another place and with the other flag, so the check can pass only if
    // drawing the results screen sets it anew.
    screen.setInputPoint(21, 36, true);
    daywell::screens::drawResultsScreen(screen, daywell::calendar::ElapsedSpan{7, 2, 27, 2645});
    const std::size_t prompt = daywell::testing::rowText(image(), 24).find("Press [SPACE]");
    ASSERT_NE(prompt, std::string::npos);
    // The position found in the row's text counts from 0 and columns count from 1, hence the + 1.
    EXPECT_EQ(image().record.input, (InputPoint{24, static_cast<int>(prompt) + 1, false}));
}

// The sobriety date of the results shown outlives what is drawn, the scroll,
// a present and a beep; a clear empties it, and so does the graphics mode
// taken anew.
TEST_F(ScreenTest, TheSobrietyDateIsKeptUntilTheScreenIsCleared) {
    const DateParts march20{1991, 3, 20};
    daywell::screens::drawResultsScreen(screen, daywell::calendar::ElapsedSpan{7, 2, 27, 2645});
    screen.setSobrietyDate(march20);
    write(29, 1, "Great Job!");
    screen.endLine();  // scrolls
    screen.drawLine(0, 22, 639, 22, 2);
    screen.drawCircle(307, 440, 6);
    screen.setNotice("a notice");
    screen.present();
    EXPECT_EQ(display.last.record.sobrietyDate, march20);
    screen.beep();
    EXPECT_EQ(display.last.record.sobrietyDate, march20);
    EXPECT_EQ(image().record.sobrietyDate, march20);

    screen.clearScreen();
    EXPECT_EQ(image().record.sobrietyDate, std::nullopt);
    screen.present();
    EXPECT_EQ(display.last.record.sobrietyDate, std::nullopt);

    screen.setSobrietyDate(march20);
    screen.restoreDisplay();
    ASSERT_TRUE(screen.selectGraphicsMode());
    EXPECT_EQ(image().record.sobrietyDate, std::nullopt);
}

// Text and lines share the same pixels, and whichever is drawn last wins. Each of the two cells
// takes eight pixels out of the line, the space as much as the letter, which leaves 640 - 16.
// Drawing the line again restores all 640, through the "A" as well.
TEST_F(ScreenTest, TextErasesALineInsideItsCellAndALineDrawnLaterCrossesIt) {
    // A green line through the middle of row 2 (y 16 to 31).
    screen.drawLine(0, 22, 639, 22, 2);
    write(2, 3, "A");
    write(2, 5, " ");
    for (const int column : {3, 5}) {
        EXPECT_EQ(countPixels(image(), 2, cellRect(2, column)), 0) << column;
    }
    EXPECT_GT(countPixels(image(), 3, cellRect(2, 3)), 0);
    EXPECT_EQ(countPixels(image(), 2), 640 - 16);  // the rest of the line is there

    screen.drawLine(0, 22, 639, 22, 2);
    EXPECT_EQ(countPixels(image(), 2), 640);
}

TEST_F(ScreenTest, BeepShowsThePictureFirstAndChangesNothing) {
    write(3, 24, "Welcome");
    // The count is taken here so that only presentations made by beep() itself are measured.
    const int presented = display.presented;
    const ScreenImage before = image();
    screen.beep();
    EXPECT_EQ(speaker.beeps, 1);
    EXPECT_EQ(display.presented, presented + 1);
    EXPECT_EQ(display.last.pixels, before.pixels);
    EXPECT_EQ(image().pixels, before.pixels);
}

TEST_F(ScreenTest, RestoreDisplayGivesTheDisplayBackWithTheStandardPalette) {
    // Background 1 changes palette entry 0, so the standard palette at the end can only come from
    // restoreDisplay.
    screen.setColors(3, 1);
    screen.restoreDisplay();
    EXPECT_EQ(display.givenBack, 1);
    EXPECT_FALSE(display.inMode);
    EXPECT_EQ(image().palette, kVgaPalette);
}

// The rows of `after` whose pixels or cells differ from `before`, bit r - 1
// for row r, found by comparing the two images.
std::uint32_t rowsThatDiffer(const ScreenImage& before, const ScreenImage& after) {
    // A pixel row y belongs to bit y / 16, so y 47 is bit 2, text row 3, the same bit as row - 1
    // gives for the cells. Thirty rows fit in the 32 bits. Whole cells are compared, so a row
    // counts as changed even when only its ink or line record differs.
    std::uint32_t rows = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                rows |= std::uint32_t{1} << (y / 16);
            }
        }
    }
    for (int row = 1; row <= 30; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (before.record.cell(row, column) != after.record.cell(row, column)) {
                rows |= std::uint32_t{1} << (row - 1);
            }
        }
    }
    return rows;
}

// Every way of drawing marks each row whose pixels or cells it changes, and the in-memory display,
// which takes again only the rows marked, then holds exactly the image.
TEST_F(ScreenTest, EveryRowDrawnIsMarkedAndTheDisplayKeepsTheWholeImage) {
    struct Step {
        const char* what;
        void (*draw)(GraphicsTextScreen&);
    };
    // The steps run in this order on one picture, and some depend on earlier ones. The column at x
    // 300 runs through text column 38 on rows 3 to 13, so "here" at (8,38) cuts it. "past the end"
    // does not fit after column 75 and marks row 8. The scroll and the first clear need a drawn
    // screen to change.
    const Step steps[] = {
        {"text", [](GraphicsTextScreen& s) { writeAt(s, 5, 10, "Today is:"); }},
        {"text wrapping", [](GraphicsTextScreen& s) { writeAt(s, 7, 75, "past the end"); }},
        {"a row of pixels", [](GraphicsTextScreen& s) { s.drawLine(8, 191, 631, 191, 2); }},
        {"a column across rows", [](GraphicsTextScreen& s) { s.drawLine(300, 40, 300, 200, 2); }},
        {"text over the column, which leaves the rows above and below",
         [](GraphicsTextScreen& s) { writeAt(s, 8, 38, "here"); }},
        {"a column from below", [](GraphicsTextScreen& s) { s.drawLine(20, 470, 20, 430, 2); }},
        {"a slanted line", [](GraphicsTextScreen& s) { s.drawLine(10, 100, 90, 300, 2); }},
        {"a clipped line", [](GraphicsTextScreen& s) { s.drawLine(-40, 479, 700, 479, 2); }},
        {"the circle", [](GraphicsTextScreen& s) { s.drawCircle(307, 440, 6); }},
        {"a scroll",
         [](GraphicsTextScreen& s) {
             writeAt(s, 30, 1, "x");
             s.endLine();
         }},
        {"a clear", [](GraphicsTextScreen& s) { s.clearScreen(); }},
        {"text after the clear", [](GraphicsTextScreen& s) { writeAt(s, 12, 30, "again"); }},
        {"a clear again", [](GraphicsTextScreen& s) { s.clearScreen(); }},
    };
    // Clears the marks left from setting up, so that the first step is judged only by the rows it
    // marks itself.
    screen.present();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const ScreenImage before = image();
        step.draw(screen);
        const std::uint32_t differ = rowsThatDiffer(before, image());
        // More rows may be marked than differ, but not fewer: a row missing here would not be
        // taken again by the display.
        EXPECT_EQ(image().changedRows & differ, differ);
        screen.present();
        EXPECT_EQ(image().changedRows, 0U);
        // The display keeps its copy from step to step and renews only marked rows, so a change
        // left unmarked would show as an old row here.
        EXPECT_EQ(display.last.pixels, image().pixels);
        EXPECT_EQ(display.last.record, image().record);
    }
}

// Each refusal of the pair's tests in its own words, and the two that name
// today's date: a text without a digit in a piece names no date, whichever test
// refused it, a date that does not exist says so whichever year test refused
// it, and a fault of today's date words today's date.
TEST(NoticesTest, EachFaultOfThePairInItsOwnWords) {
    using daywell::calendar::DateFault;
    const DateParts today{1998, 6, 15};
    struct Case {
        DateFault fault;
        const char* typed;
        DateParts today;
        const char* notice;
    };
    const Case cases[] = {
        {DateFault::sobrietyLength, "3-20-1991", today,
         "3-20-1991 cannot be used: it is not 10 characters long."},
        {DateFault::sobrietyAfterToday, "03-20-1999", today,
         "03-20-1999 cannot be used: it is after today."},
        {DateFault::sobrietyBefore1900, "03-20-1899", today,
         "03-20-1899 cannot be used: it is before 1900."},
        {DateFault::sobrietyMonth, "00-20-1991", today,
         "00-20-1991 cannot be used: there is no month 0."},
        {DateFault::sobrietyDay, "02-29-1900", today,
         "02-29-1900 cannot be used: February 1900 has no day 29."},
        {DateFault::sobrietyDay, "02-YY-1991", today,
         "02-YY-1991 cannot be used: it is not a date."},
        {DateFault::sobrietyAfterToday, "NN-20-9999", today,
         "NN-20-9999 cannot be used: it is not a date."},
        // A month or day that does not exist is named before the year that
        // refused the pair.
        {DateFault::sobrietyAfterToday, "99-99-9999", today,
         "99-99-9999 cannot be used: there is no month 99."},
        {DateFault::sobrietyBefore1900, "00-00-0000", today,
         "00-00-0000 cannot be used: there is no month 0."},
        {DateFault::sobrietyAfterToday, "02-30-2001", today,
         "02-30-2001 cannot be used: February 2001 has no day 30."},
        {DateFault::sobrietyBefore1900, "04-31-1899", today,
         "04-31-1899 cannot be used: April 1899 has no day 31."},
        {DateFault::todaysDay, "03-20-1991", DateParts{1998, 2, 29},
         "Today's date 02-29-1998 cannot be used: February 1998 has no day 29."},
        {DateFault::todaysMonth, "03-20-1991", DateParts{1998, 13, 1},
         "Today's date 13-01-1998 cannot be used: there is no month 13."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(daywell::screens::sobrietyRefusal(c.fault, c.today,
                                                    daywell::calendar::splitDate(c.typed), c.typed),
                  c.notice);
    }
    EXPECT_EQ(daywell::screens::todayRefusal(DateParts{2100, 1, 1}),
              "Today's date 01-01-2100 cannot be used: it is not from 1980 to 2099.");
}

}  // namespace

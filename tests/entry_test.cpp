// The field editor, the field boxes, and the clock's text rules.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "entry/clock_text.hpp"
#include "entry/field_editor.hpp"
#include "surface/graphics_text_screen.hpp"
#include "testing/memory_devices.hpp"
#include "testing/screen_reader.hpp"
#include "testing/watching_keyboard.hpp"

namespace {

using daywell::calendar::DateParts;
using daywell::devices::ScreenImage;
using daywell::entry::editField;
using daywell::screens::InputField;
using daywell::surface::GraphicsTextScreen;
using daywell::surface::TextCursor;
using daywell::testing::cellRect;
using daywell::testing::cellText;
using daywell::testing::countPixels;
using daywell::testing::MemoryDisplay;
using daywell::testing::RecordingSpeaker;
using daywell::testing::SettableClock;
using daywell::testing::WatchingKeyboard;
// The cast to char lets the block be joined into the strings that text() and row() return. Where
// one cell is compared it is cast back to unsigned char, since a code above 127 would be negative
// in a signed char.
constexpr char kBlock = static_cast<char>(daywell::devices::kBlockCursor);
using daywell::devices::kBackspace;
using daywell::testing::kPixelsPerCell;

// Row, first column and length, rows and columns counted from 1: this field covers columns 36 to
// 45 of row 21.
const InputField kSobrietyField{21, 36, 10};
const InputField kAnswerField{13, 40, 1};

// Each test gets fresh devices, but the rounds of a loop inside one test share them. Such loops
// therefore clear the screen and, where they type, restart the keyboard first, so that waits and
// unread keys of one round are not counted in the next.
class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs its pixel
        // counts on a screen that never entered graphics mode.
        ASSERT_TRUE(screen.selectGraphicsMode());
        // The pixel counts below depend on these: 3 is text and block, 0 the background, while the
        // box is drawn in 2.
        screen.setColors(3, 0);
    }

    // Runs one field from box to result. The call returns only when the field is full or the
    // keyboard has ended, so every key must be queued before it. No value means that the keys ran
    // out first.
    std::optional<std::string> edit(const InputField& field) {
        daywell::screens::drawFieldBox(screen, field);
        return editField(screen, keyboard, field);
    }

    // Members are built in this order: display and speaker have to come before the screen and the
    // keyboard, which are constructed with them.
    MemoryDisplay display;
    RecordingSpeaker speaker;
    GraphicsTextScreen screen{display, speaker};
    WatchingKeyboard keyboard{display, speaker};
};

TEST_F(EditorTest, BackspaceInAnEmptyFieldKeepsTheBlockOnTheFirstCell) {
    keyboard.keepImages = true;
    keyboard.press(kBackspace);
    keyboard.press(kBackspace);
    keyboard.type("1234567890");
    EXPECT_EQ(edit(kSobrietyField), "1234567890");
    ASSERT_GE(keyboard.waits.size(), 3U);
    // Wait n is the state just before key n is read, counting from 0. Waits 0, 1 and 2 thus show
    // the untouched field, then the field after the first and after the second backspace.
    for (int wait = 0; wait < 3; ++wait) {
        SCOPED_TRACE(wait);
        // The twelve cells run from column 35 to 46: the one before the field, the block in 36,
        // and ten blanks. A block that had moved left would show up in column 35.
        EXPECT_EQ(keyboard.waits[wait].text(21, 35, 12),
                  " " + std::string(1, kBlock) + "          ");
        const ScreenImage& image = keyboard.images[wait];
        EXPECT_EQ(countPixels(image, 3, cellRect(21, 36)), kPixelsPerCell);
        EXPECT_EQ(countPixels(image, 3, cellRect(21, 35)), 0);
        EXPECT_EQ(image.pixel(276, 330), 2);  // the box's left line, in column 35, untouched
    }
}

TEST_F(EditorTest, BackspaceAfterSomeCharactersPutsTheBlockOnTheLastOne) {
    // Nine is the largest k that works here, as a tenth character would end the field before the
    // backspace could be read.
    for (const int k : {1, 4, 9}) {
        SCOPED_TRACE(k);
        screen.clearScreen();
        keyboard.restart();
        keyboard.keepImages = true;
        const std::string typed = std::string("123456789").substr(0, k);
        keyboard.type(typed);
        keyboard.press(kBackspace);
        // Exactly enough to fill the field again. For k = 4 the backspace leaves "123", seven more
        // characters follow, and the result is "1230987654".
        const std::string rest = std::string("0987654321").substr(0, 10 - (k - 1));
        keyboard.type(rest);
        const auto text = edit(kSobrietyField);

        // The wait after the backspace: k - 1 characters, the block on the k-th
        // cell, the cell after it blank.
        const auto& wait = keyboard.waits[k + 1];
        // Keys 0 to k - 1 are the characters and key k is the backspace, which is why the wait at
        // k + 1 is the one examined. With k = 4 the block is in column 39; it stood in column 40
        // before, and that cell must have been wiped.
        const int blockColumn = 36 + k - 1;
        EXPECT_EQ(wait.text(21, 36, k - 1), typed.substr(0, k - 1));
        EXPECT_EQ(wait.cell(21, blockColumn), static_cast<unsigned char>(kBlock));
        EXPECT_EQ(wait.cell(21, blockColumn + 1), ' ');
        EXPECT_EQ(countPixels(keyboard.images[k + 1], 0, cellRect(21, blockColumn + 1)),
                  kPixelsPerCell);
        EXPECT_EQ(text, typed.substr(0, k - 1) + rest);
    }
}

// While the editor waits for a key, the screen's input point is the cell of
// the block, a field's; once the field ends, whether filled or left as the
// keyboard ended, there is none.
TEST_F(EditorTest, TheInputPointStandsOnTheBlockWhileTheFieldIsOpen) {
    for (const bool filled : {true, false}) {
        SCOPED_TRACE(filled);
        screen.clearScreen();
        keyboard.restart();
        keyboard.type("03x");
        keyboard.press(kBackspace);
        keyboard.type(filled ? "3-20-1991" : "3-2");
        EXPECT_EQ(edit(kSobrietyField).has_value(), filled);
        // One wait for each key read, the ignored x and the backspace included: 3 + 1 + 9 = 13. In
        // the short run 3 + 1 + 3 = 7 keys are read, and the eighth wait is the one in which the
        // keyboard ends.
        ASSERT_EQ(keyboard.waits.size(), filled ? 13U : 8U);
        for (std::size_t at = 0; at < keyboard.waits.size(); ++at) {
            const auto& wait = keyboard.waits[at];
            // The search gives a position counted from 0 and screen columns count from 1, hence
            // the + 1 in the comparison below.
            const std::size_t block = wait.row(21).find(kBlock);
            ASSERT_NE(block, std::string::npos) << "wait " << at;
            EXPECT_EQ(wait.record.input,
                      (daywell::devices::InputPoint{21, static_cast<int>(block) + 1, true}))
                << "wait " << at;
        }
        EXPECT_FALSE(screen.image().record.input.waiting());
    }
}

TEST_F(EditorTest, TheLastCharacterEndsTheFieldAtOnceWithoutABlock) {
    keyboard.type("03-20-1991");
    keyboard.type("\r5");  // typed ahead: left for whoever reads next
    EXPECT_EQ(edit(kSobrietyField), "03-20-1991");
    // Ten waits for ten characters: the editor does not ask for another key once the field is
    // full, so Enter and the 5 stay unread.
    EXPECT_EQ(keyboard.waits.size(), 10U);
    EXPECT_EQ(keyboard.remaining(), 2U);
    const ScreenImage& image = screen.image();
    EXPECT_EQ(cellText(image, 21, 36, 11), "03-20-1991 ");
    for (int column = 1; column <= 80; ++column) {
        EXPECT_NE(image.record.character(21, column), static_cast<unsigned char>(kBlock)) << column;
    }
    // Column 46 also holds the right line of the box, so only colour 3 is counted there: it would
    // be the trace of a block drawn past the last cell.
    EXPECT_EQ(countPixels(image, 3, cellRect(21, 46)), 0);
    // Every character in colour 3, nothing else inside the box.
    EXPECT_GT(countPixels(image, 3, cellRect(21, 36, 21, 45)), 0);
    // Colours 3 and 0 together must account for all ten cells, which rules out any pixel of
    // another colour.
    EXPECT_EQ(countPixels(image, 3, cellRect(21, 36, 21, 45)) +
                  countPixels(image, 0, cellRect(21, 36, 21, 45)),
              10 * kPixelsPerCell);
}

TEST_F(EditorTest, KeysOutsideTheAcceptedSetAreIgnored) {
    keyboard.keepImages = true;
    for (const int key :
         std::initializer_list<int>{13, 32, 27, 9, 0, 'a', 'Z', 'q', 'x', 'o', 127, 255, 219}) {
        keyboard.press(key);
    }
    keyboard.type("1");
    keyboard.press(13);
    keyboard.press('b');
    keyboard.type("2-31/1999");
    EXPECT_EQ(edit(kSobrietyField), "12-31/1999");
    // While only ignored keys came, the block stood on the first cell.
    for (int wait = 0; wait <= 13; ++wait) {
        // Thirteen ignored keys give waits 0 to 12, and wait 13 is the one that receives the "1".
        EXPECT_EQ(keyboard.waits[wait].text(21, 36, 2), std::string(1, kBlock) + " ") << wait;
    }
    // After "1", Enter and "b" leave it on the second.
    for (int wait = 14; wait <= 16; ++wait) {
        EXPECT_EQ(keyboard.waits[wait].text(21, 36, 3), "1" + std::string(1, kBlock) + " ") << wait;
    }
}

TEST_F(EditorTest, DateFieldsKeepEveryAcceptedCharacterAsTyped) {
    // Each text is exactly ten characters long, so it fills the field without Enter. Whether it
    // makes a date is not the editor's concern: "YYYYNNNNyy" comes back unchanged.
    for (const std::string typed : {"12/31/1999", "12\\31\\1999", "YYYYNNNNyy", "-/\\YyNn089"}) {
        SCOPED_TRACE(typed);
        screen.clearScreen();
        keyboard.restart();
        keyboard.type(typed);
        EXPECT_EQ(edit(kSobrietyField), typed);
        EXPECT_EQ(cellText(screen.image(), 21, 36, 10), typed);
    }
}

TEST_F(EditorTest, TheAnswerFieldEndsWithItsFirstAcceptedKey) {
    for (const std::string key : {"7", "-", "/", "\\", "y", "Y", "n", "N", "0"}) {
        SCOPED_TRACE(key);
        screen.clearScreen();
        keyboard.restart();
        keyboard.type("q\r");  // typed before the field is shown, and ignored
        keyboard.type(key);
        keyboard.type("y");
        EXPECT_EQ(edit(kAnswerField), key);
        // The waits for q, for Enter and for the accepted key. The final y is never read.
        EXPECT_EQ(keyboard.waits.size(), 3U);
        EXPECT_EQ(keyboard.remaining(), 1U);
        EXPECT_EQ(screen.image().record.character(13, 40), static_cast<unsigned char>(key[0]));
    }
}

TEST_F(EditorTest, AKeyTypedBeforeTheFieldIsShownIsItsFirstCharacter) {
    keyboard.type("0");  // waiting before the box is even drawn
    keyboard.type("3-20-1991");
    EXPECT_EQ(edit(kSobrietyField), "03-20-1991");
    EXPECT_EQ(keyboard.waits.front().cell(21, 36), static_cast<unsigned char>(kBlock));
}

TEST_F(EditorTest, TheEditorEndsWhenTheKeyboardDoes) {
    keyboard.type("03-2");
    EXPECT_EQ(edit(kSobrietyField), std::nullopt);
    // The characters typed so far and the block stay on the screen when the keyboard ends; nothing
    // is wiped.
    EXPECT_EQ(cellText(screen.image(), 21, 36, 5), "03-2" + std::string(1, kBlock));
}

// The green pixels a box leaves on an empty screen: exactly the outline of the
// rectangle, nothing else.
TEST_F(EditorTest, FieldBoxesAreOnePixelRectanglesAroundTheirCells) {
    struct Case {
        const char* name;
        InputField field;
        int left, top, right, bottom;
    };
    // Cells are 8 by 16 pixels. Column 36 begins at x = 280 and row 21 at y = 320, so the sobriety
    // box starts 4 pixels to the left and 4 above, at 276 and 316. Its bottom line, 336, is the
    // first one below the row, and its right line, 362, lies in column 46.
    for (const Case& c : {Case{"answer", kAnswerField, 308, 188, 322, 208},
                          Case{"today's date", InputField{8, 36, 10}, 276, 108, 362, 128},
                          Case{"sobriety date", kSobrietyField, 276, 316, 362, 336}}) {
        SCOPED_TRACE(c.name);
        screen.clearScreen();
        // Text already in the field stays: nothing inside the box is cleared.
        screen.placeCursor(c.field.row, c.field.column);
        screen.writeText(std::string(static_cast<std::size_t>(c.field.length), '8'));
        const int ink = countPixels(screen.image(), 3);
        // Colour 5 differs from the 3 expected at the end, so that check proves the box drawing
        // sets the colour itself.
        screen.setColors(5, 0);

        daywell::screens::drawFieldBox(screen, c.field);
        const ScreenImage& image = screen.image();
        const int width = c.right - c.left + 1;
        const int height = c.bottom - c.top + 1;
        // The corners belong to two sides each, hence the 4 taken off: the answer box is 15 by 21
        // pixels and leaves 30 + 42 - 4 = 68. With this total and four full sides, no green pixel
        // can lie anywhere else.
        EXPECT_EQ(countPixels(image, 2), 2 * width + 2 * height - 4);
        EXPECT_EQ(countPixels(image, 2, c.left, c.top, c.right, c.top), width);
        EXPECT_EQ(countPixels(image, 2, c.left, c.bottom, c.right, c.bottom), width);
        EXPECT_EQ(countPixels(image, 2, c.left, c.top, c.left, c.bottom), height);
        EXPECT_EQ(countPixels(image, 2, c.right, c.top, c.right, c.bottom), height);
        EXPECT_EQ(countPixels(image, 3), ink);
        // Writing the eights moved the cursor along the row; drawing the box puts it back on the
        // first cell of the field.
        EXPECT_EQ(screen.textCursor(), (TextCursor{c.field.row, c.field.column}));
        EXPECT_EQ(screen.foregroundColor(), 3);
    }
}

// A typed text and the date it sets; no value means that the text is refused.
struct ClockTextCase {
    const char* text;
    std::optional<DateParts> sets;
};

// Years from 1980 to 2099 are accepted, checked after the 1900 is added: 80 gives 1980 and 199
// gives 2099, while 79 and 200 fall just outside. The number decides, not the count of digits, so
// 0255 becomes 2155 and is refused. The backslash, which the editor lets through, is no separator
// here.
TEST(SetDateTest, TheClockReadsTypedTextsByItsOwnRules) {
    const DateParts dec31{1999, 12, 31};
    const std::vector<ClockTextCase> cases = {
        {"12-31-1999", dec31},
        {"12/31/1999", dec31},
        {"12/31-1999", dec31},
        {"12-31-99YY", dec31},  // anything after the year's digits is ignored
        {"12-31-99", dec31},    // a year below 256 has 1900 added
        {"1-1-80", DateParts{1980, 1, 1}},
        {"001-0002-1999", DateParts{1999, 1, 2}},
        {"02-29-2000", DateParts{2000, 2, 29}},
        {"02-29-100", DateParts{2000, 2, 29}},
        {"12-31-199", DateParts{2099, 12, 31}},
        {"02-29-1996", DateParts{1996, 2, 29}},
        {"04-30-2024", DateParts{2024, 4, 30}},
        {"02-29-1999", std::nullopt},
        {"04-31-2024", std::nullopt},
        {"13-01-1999", std::nullopt},
        {"00-10-1999", std::nullopt},
        {"01-00-1999", std::nullopt},
        {"01-01-1979", std::nullopt},
        {"01-01-79", std::nullopt},  // 1979
        {"01-01-2100", std::nullopt},
        {"01-01-200", std::nullopt},   // 2100
        {"01-01-256", std::nullopt},   // taken as written: year 256
        {"01-01-0255", std::nullopt},  // 2155
        {"12\\31\\1999", std::nullopt},
        {"Y1-01-1999", std::nullopt},
        {"-1-01-1999", std::nullopt},
        {"12--31-1999", std::nullopt},
        {"12-31-", std::nullopt},
        {"12-31", std::nullopt},
        {"1231-1999", std::nullopt},  // month 1231
        {"256-01-1999", std::nullopt},
        {"01-256-1999", std::nullopt},
        {"", std::nullopt},
    };
    for (const ClockTextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(daywell::entry::clockDateFromText(c.text), c.sets);
    }
}

TEST(ReadDateTest, TheClocksDateAsMonthDayAndFourDigitYear) {
    struct Case {
        DateParts date;
        const char* text;
    };
    // The cases cover both ends of the accepted years, a leap day, and one-digit months and days,
    // which must be padded with a zero.
    for (const Case& c : {Case{{1999, 7, 4}, "07-04-1999"}, Case{{1980, 1, 1}, "01-01-1980"},
                          Case{{2000, 2, 29}, "02-29-2000"}, Case{{2099, 12, 31}, "12-31-2099"},
                          Case{{1998, 10, 5}, "10-05-1998"}}) {
        SettableClock clock(c.date);
        EXPECT_EQ(daywell::entry::readDate(clock), c.text);
        // What readDate gives, the clock's text rules take back as the same date.
        EXPECT_EQ(daywell::entry::clockDateFromText(daywell::entry::readDate(clock)), c.date);
    }
}

}  // namespace

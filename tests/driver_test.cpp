// Whole runs of the program on in-memory devices: scripted keys, a settable
// clock, a speaker that counts, and the screen as it was at every key wait.
#include "program/driver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screens/frame.hpp"
#include "screens/title_screen.hpp"
#include "surface/graphics_text_screen.hpp"
#include "testing/memory_devices.hpp"
#include "testing/screen_reader.hpp"
#include "testing/watching_keyboard.hpp"

namespace {

using daywell::calendar::DateParts;
using daywell::devices::Devices;
using daywell::devices::ScreenImage;
using daywell::program::EndReason;
using daywell::program::ProgramEnd;
using daywell::testing::cellRect;
using daywell::testing::cellText;
using daywell::testing::countPixels;
using daywell::testing::MemoryDisplay;
using daywell::testing::RecordingSpeaker;
using daywell::testing::SettableClock;
using daywell::testing::Wait;
using daywell::testing::WatchingKeyboard;
// As a char the block cursor can be joined to the strings that text() and row() are compared with.
// isTitle reads the same cell as a number instead and compares it with 219.
constexpr char kBlock = static_cast<char>(daywell::devices::kBlockCursor);
using daywell::devices::kEscape;
using daywell::testing::kPixelsPerCell;

// The default clock date of a ScriptedRun. With 03-20-1991 it gives the 2,645 days that
// june15ResultsRows spells out, so changing it breaks those rows too.
const DateParts kJune15{1998, 6, 15};
// This and kJan15 are typed as corrections. Both differ from kJune15, so a correction and the date
// put back at exit can be told apart in clock.written.
const DateParts kDec31{1999, 12, 31};
const DateParts kJan15{2000, 1, 15};

// Days from one date to another with both counted, by the standard library.
long daysBothCounted(int y1, unsigned m1, unsigned d1, int y2, unsigned m2, unsigned d2) {
    using namespace std::chrono;
    // The arguments must form real dates, since ok() is not asked before the conversion to days.
    const sys_days from{year{y1} / month{m1} / day{d1}};
    const sys_days to{year{y2} / month{m2} / day{d2}};
    // The subtraction leaves out the first day, and the 1 adds it back: a date to itself is 0 + 1
    // = 1, the "1 days" the program shows for today.
    return (to - from).count() + 1;
}

// One run of the program: the devices, and the keys it is to read.
struct ScriptedRun {
    explicit ScriptedRun(DateParts today = kJune15) : clock(today) {}

    // Keys queue up behind those already given, and returning the run lets calls be chained in the
    // order the program will read them.
    ScriptedRun& keys(std::string_view typed) {
        keyboard.type(typed);
        return *this;
    }
    // For keys given as a code, such as kEscape or 0, which are awkward to write inside a string.
    ScriptedRun& key(int code) {
        keyboard.press(code);
        return *this;
    }
    // Call it after the keys are queued and `start` is set. The wait that finds no key left is
    // recorded as well, and the run then ends with keyboardEnded, so go() without keys still gives
    // one wait.
    ProgramEnd go() {
        return daywell::program::runProgram(Devices{display, keyboard, speaker, clock}, start);
    }

    // One entry for each key wait, in order, which is what the fixed indexes below rest on. For
    // "y03-20-1991" and Escape, wait 0 is the title's answer, waits 1 to 10 are the ten characters
    // of the date, and wait 11 is the results screen: 12 in all.
    const std::vector<Wait>& waits() const { return keyboard.waits; }

    // Members are initialised in the order they are declared, and the keyboard is built from the
    // display and the speaker, so both must stay above it.
    MemoryDisplay display;
    RecordingSpeaker speaker;
    WatchingKeyboard keyboard{display, speaker};
    SettableClock clock;
    // Left as it is, the run begins at the title. A test that sets sobrietyDate before go() begins
    // at the results if that date can be used.
    daywell::program::ProgramStart start;
};

std::string blank(int length) {
    return std::string(static_cast<std::size_t>(length), ' ');
}

// The title screen waiting for its answer, showing `date`.
void expectTitle(const Wait& wait, const std::string& date) {
    // Rows and columns count from 1, and text() takes row, column and length. Where row() is used
    // the whole 80 columns are compared, so stray characters beside the text fail as well: row 6
    // is 36 + 9 + 35 = 80.
    EXPECT_EQ(wait.text(3, 24, 23), "Welcome to the Daywell!");
    EXPECT_EQ(wait.row(6), blank(36) + "Today is:" + blank(35));
    EXPECT_EQ(wait.row(8), blank(35) + date + blank(35));
    EXPECT_EQ(wait.row(11), blank(29) + "Is this correct [y/n]?" + blank(29));
    EXPECT_EQ(wait.row(13), blank(39) + kBlock + blank(40));
    EXPECT_EQ(wait.text(28, 19, 44), daywell::screens::creditText);
    // These rows hold the sobriety prompt and its field once "y" is answered. They must be blank
    // here, which shows that a title coming back after a failed try has dropped the earlier prompt
    // and date.
    for (const int row : {17, 19, 21}) {
        EXPECT_EQ(wait.row(row), blank(80)) << "row " << row;
    }
}

// Whether a wait is the title screen's answer wait.
bool isTitle(const Wait& wait) {
    // The question stays on row 11 while a date is being typed, so its text alone is not enough.
    // The block at row 13, column 40 marks the answer wait: during a field the "y" or "n" typed
    // stands there instead.
    return wait.text(11, 30, 22) == "Is this correct [y/n]?" && wait.cell(13, 40) == 219 &&
           wait.row(21) == blank(80);
}

// The rows of the results screen for 03-20-1991 to 06-15-1998, as text.
std::vector<std::string> june15ResultsRows() {
    std::vector<std::string> rows(30, blank(80));
    // Turns the 1-based screen position into string indexes and overwrites as many blanks as the
    // text is long, so a row stays 80 wide. Text running past column 80 would lengthen the row,
    // and it could then match no screen row.
    auto put = [&rows](int row, int column, const std::string& text) {
        rows[row - 1].replace(static_cast<std::size_t>(column - 1), text.size(), text);
    };
    put(3, 24, "Welcome to the Daywell!");
    put(6, 33, "CONGRATULATIONS!");
    put(8, 29, "You have been sober for");
    // The number of years takes two columns, hence the leading space. 03-20-1991 to 05-20-1998 is
    // 7 years and 2 months, and from there to 06-15 is 26 days, 27 with both ends counted.
    put(10, 24, " 7 years, 2 months, and 27 days!");
    // The four totals follow from one another: 2,645 x 24 = 63,480 hours, x 60 = 3,808,800
    // minutes, x 60 = 228,528,000 seconds.
    put(12, 22, "That is a total of 2,645 days, or");
    put(13, 41, "63,480 hours, or");
    put(14, 41, "3,808,800 minutes, or");
    put(15, 41, "228,528,000 seconds!");
    put(17, 36, "Great Job!");
    put(21, 13, "You are definitely keeping Sobriety as your daily Priority!");
    put(24, 15, "Press [SPACE] for another date. Any other key to exit.");
    put(28, 19, std::string(daywell::screens::creditText));
    return rows;
}

bool isJune15Results(const Wait& wait) {
    // All 30 rows are compared, the blank ones too, so anything left over from the title or from a
    // typed date makes the answer false.
    const auto rows = june15ResultsRows();
    for (int row = 1; row <= 30; ++row) {
        if (wait.row(row) != rows[row - 1]) {
            return false;
        }
    }
    return true;
}

// The pixels the circle mark sets when drawn alone.
std::vector<std::pair<int, int>> circlePixels() {
    // Draws on a display of its own, so nothing else can share colour 3 with the circle. The shape
    // comes from drawCircle itself: tests using this list check that the circle is in place and
    // not overwritten, not that it is round.
    MemoryDisplay display;
    RecordingSpeaker speaker;
    daywell::surface::GraphicsTextScreen screen(display, speaker);
    screen.selectGraphicsMode();
    screen.setColors(3, 0);
    screen.drawCircle(daywell::screens::circleMark.x, daywell::screens::circleMark.y,
                      daywell::screens::circleMark.radius);
    std::vector<std::pair<int, int>> pixels;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (screen.image().pixel(x, y) == 3) {
                pixels.emplace_back(x, y);
            }
        }
    }
    return pixels;
}

// The frame: every pixel of the rectangle (8, 8) to (631, 471) green, and
// nothing at all outside it.
void expectFrame(const ScreenImage& image) {
    for (const auto& [x, y] :
         {std::pair{8, 8}, std::pair{631, 8}, std::pair{631, 471}, std::pair{8, 471}}) {
        EXPECT_EQ(image.pixel(x, y), 2) << "corner " << x << "," << y;
    }
    // Both ends belong to a side: 631 - 8 + 1 = 624 pixels across and 471 - 8 + 1 = 464 down.
    EXPECT_EQ(countPixels(image, 2, 8, 8, 631, 8), 624);
    EXPECT_EQ(countPixels(image, 2, 8, 471, 631, 471), 624);
    EXPECT_EQ(countPixels(image, 2, 8, 8, 8, 471), 464);
    EXPECT_EQ(countPixels(image, 2, 631, 8, 631, 471), 464);
    // 307,200 - 289,536 = 17,664 pixels. The four strips below do not overlap: two of 640 x 8
    // above and below the frame and two of 8 x 464 beside it, which adds up to the same number.
    const int outside = 640 * 480 - 624 * 464;
    EXPECT_EQ(countPixels(image, 0, 0, 0, 639, 7) + countPixels(image, 0, 0, 472, 639, 479) +
                  countPixels(image, 0, 0, 8, 7, 471) + countPixels(image, 0, 632, 8, 639, 471),
              outside);
}

// Inside the frame, row by row between columns 3 and 78, every pixel is black
// or the row's colour (rows crossed by box lines are left out).
void expectRowColours(const ScreenImage& image, const std::vector<int>& greenRows,
                      const std::vector<int>& boxRows = {}) {
    // A cell is 8 pixels wide and 16 high, so the frame's lines run through rows 1 and 30 and
    // columns 2 and 79. Rows 2 to 29 and columns 3 to 78 are the cells its green does not touch.
    for (int row = 2; row <= 29; ++row) {
        if (std::find(boxRows.begin(), boxRows.end(), row) != boxRows.end()) {
            continue;
        }
        const bool green = std::find(greenRows.begin(), greenRows.end(), row) != greenRows.end();
        const auto cells = cellRect(row, 3, row, 78);
        const int ink = countPixels(image, green ? 2 : 3, cells);
        // Ink and black together must fill the 76 cells of the row, so a single pixel of another
        // colour makes the sum fall short.
        EXPECT_EQ(ink + countPixels(image, 0, cells), 76 * kPixelsPerCell) << "row " << row;
        // A green row must show some green, or a blank row would pass for one. The other rows may
        // be empty, so nothing is asked of their ink.
        if (green) {
            EXPECT_GT(ink, 0) << "row " << row;
        }
    }
}

TEST(ProgramTest, AConfirmedDateAndASobrietyDateReachTheResults) {
    // Ties the 2,645 written in june15ResultsRows to the standard library's calendar before the
    // screens are compared with it.
    ASSERT_EQ(daysBothCounted(1991, 3, 20, 1998, 6, 15), 2645);
    ScriptedRun run;
    // Must be set before go(). The images then have the same indexes as the waits, so images[11]
    // is the screen of waits()[11].
    run.keyboard.keepImages = true;
    const ProgramEnd end = run.keys("y03-20-1991").key(kEscape).go();

    EXPECT_EQ(end.reason, EndReason::userLeft);
    ASSERT_EQ(run.waits().size(), 12U);
    expectTitle(run.waits()[0], "06-15-1998");
    EXPECT_TRUE(isJune15Results(run.waits()[11]));
    EXPECT_EQ(run.speaker.beeps, 0);
    // Without a correction there is nothing to put back, so the exit must leave the clock
    // unwritten too.
    EXPECT_TRUE(run.clock.written.empty());
    EXPECT_EQ(run.display.modeTaken, 1);
    EXPECT_EQ(run.display.givenBack, 1);

    const ScreenImage& results = run.keyboard.images[11];
    expectFrame(results);
    expectRowColours(results, {21, 24});
    for (const auto& [x, y] : circlePixels()) {
        EXPECT_EQ(results.pixel(x, y), 3) << x << "," << y;
    }
    // Black, the green frame and last two rows, cyan for everything else.
    EXPECT_EQ(countPixels(results, 0) + countPixels(results, 2) + countPixels(results, 3),
              640 * 480);
}

TEST(ProgramTest, AStartAtTheResultsShowsTheirScreenAndSpaceBringsTheTitle) {
    ScriptedRun typed;
    typed.keyboard.keepImages = true;
    // This typed run supplies the reference picture: the results reached from the start date must
    // match it pixel for pixel, not just in their text.
    typed.keys("y03-20-1991").key(kEscape).go();
    ASSERT_EQ(typed.keyboard.images.size(), 12U);

    ScriptedRun shown;
    shown.keyboard.keepImages = true;
    shown.start.sobrietyDate = DateParts{1991, 3, 20};
    // The space leaves the results at wait 0, the title is wait 1, the date takes waits 2 to 11,
    // and the second results are wait 12: 13 in all.
    const ProgramEnd end = shown.keys(" y06-15-1998").key(kEscape).go();
    EXPECT_EQ(end.reason, EndReason::userLeft);
    ASSERT_EQ(shown.waits().size(), 13U);
    EXPECT_TRUE(isJune15Results(shown.waits()[0]));
    EXPECT_EQ(shown.keyboard.images[0].pixels, typed.keyboard.images[11].pixels);
    expectTitle(shown.waits()[1], "06-15-1998");
    EXPECT_EQ(shown.waits()[12].text(10, 24, 31), " 0 years, 0 months, and 1 days!");
    EXPECT_EQ(shown.speaker.beeps, 0);
    EXPECT_EQ(shown.display.modeTaken, 1);
    EXPECT_EQ(shown.display.givenBack, 1);

    // Any other key ends it at once.
    ScriptedRun ended;
    ended.start.sobrietyDate = DateParts{1991, 3, 20};
    EXPECT_EQ(ended.key('q').go().reason, EndReason::userLeft);
    EXPECT_EQ(ended.waits().size(), 1U);
}

TEST(ProgramTest, AStartAtARefusedDateBeginsAtTheTitleSayingWhy) {
    // One date is the day after the clock's, the other the day before 1900 begins, so both sit
    // right at the edge of what is accepted.
    for (const DateParts sobriety : {DateParts{1998, 6, 16}, DateParts{1899, 12, 31}}) {
        ScriptedRun run;
        run.start.sobrietyDate = sobriety;
        EXPECT_EQ(run.keys("y03-20-1991").key(kEscape).go().reason, EndReason::userLeft);
        ASSERT_EQ(run.waits().size(), 12U);
        expectTitle(run.waits()[0], "06-15-1998");
        EXPECT_NE(run.waits()[0].record.notice.find("cannot be used"), std::string::npos)
            << run.waits()[0].record.notice;
        EXPECT_TRUE(isJune15Results(run.waits()[11]));
    }
}

// The record names the sobriety date at the results screen's wait and at no
// other: typed, given at the start, after SPACE, and never for a date refused.
TEST(ProgramTest, TheRecordNamesTheSobrietyDateOfTheResultsShownAndNoOther) {
    using Dates = std::vector<std::optional<DateParts>>;
    const DateParts march20{1991, 3, 20};
    const DateParts jan1{1900, 1, 1};
    // `waits` is the number of keys with the final Escape counted. The first case has 11 + 1 + 11
    // + 1 = 24, with results at 11, where the space is read, and at 23, where Escape is.
    const struct {
        const char* name;
        std::optional<DateParts> start;
        std::string keys;
        std::size_t waits;
        // The waits that show results, by their place, with the date each names.
        std::vector<std::pair<std::size_t, DateParts>> results;
    } cases[] = {
        {"typed, SPACE, typed again",
         {},
         "y03-20-1991 y01-01-1900",
         24,
         {{11, march20}, {23, jan1}}},
        {"a date after today, then one that counts",
         {},
         "y06-16-1998y03-20-1991",
         23,
         {{22, march20}}},
        {"a day that is not real", {}, "y02-30-1991y03-20-1991", 23, {{22, march20}}},
        {"given at the start, SPACE, typed",
         march20,
         " y01-01-1900",
         13,
         {{0, march20}, {12, jan1}}},
        {"given at the start but after today",
         DateParts{1998, 6, 16},
         "y03-20-1991",
         12,
         {{11, march20}}},
    };
    for (const auto& c : cases) {
        ScriptedRun run;
        run.start.sobrietyDate = c.start;
        run.keys(c.keys).key(kEscape).go();
        ASSERT_EQ(run.waits().size(), c.waits) << c.name;
        // Starts with an empty date for each wait, and the loop fills in those that show results.
        // Comparing the whole lists then also proves that no other wait names a date.
        Dates expected(c.waits);
        for (const auto& [at, date] : c.results) {
            EXPECT_EQ(run.waits()[at].text(6, 33, 16), "CONGRATULATIONS!") << c.name << " " << at;
            expected[at] = date;
        }
        Dates named;
        for (const Wait& wait : run.waits()) {
            named.push_back(wait.record.sobrietyDate);
        }
        EXPECT_EQ(named, expected) << c.name;
    }
}

TEST(ProgramTest, TheTitleScreenToThePixel) {
    ScriptedRun run(DateParts{1999, 7, 4});
    run.keyboard.keepImages = true;
    // No keys are given, so the run stops at its first wait with the title untouched by any
    // answer.
    run.go();
    ASSERT_EQ(run.waits().size(), 1U);
    expectTitle(run.waits()[0], "07-04-1999");
    const ScreenImage& title = run.keyboard.images[0];
    expectFrame(title);
    // The lines of the date box, y 108 to 128, cross rows 7 to 9, and those of the answer box, y
    // 188 to 208, cross rows 12 to 14. Their green would spoil the count for a cyan row.
    expectRowColours(title, {}, {7, 8, 9, 12, 13, 14});
    // Green: the frame, the date box (x 276-362, y 108-128) and the answer box
    // (x 308-322, y 188-208), nothing more.
    EXPECT_EQ(countPixels(title, 2, 276, 108, 362, 108) + countPixels(title, 2, 276, 128, 362, 128),
              2 * 87);
    EXPECT_EQ(countPixels(title, 2, 308, 188, 322, 188) + countPixels(title, 2, 308, 208, 322, 208),
              2 * 15);
    // An outline has twice its width plus twice its height, less 4 because the corners are counted
    // twice: 2,172 for the frame, 212 for the date box and 68 for the answer box, 2,452 in all.
    EXPECT_EQ(countPixels(title, 2),
              (2 * 624 + 2 * 464 - 4) + (2 * 87 + 2 * 21 - 4) + (2 * 15 + 2 * 21 - 4));
    EXPECT_EQ(countPixels(title, 0) + countPixels(title, 2) + countPixels(title, 3), 640 * 480);
    // The circle's pixels in row 28, columns 38 to 40, survive the credit line.
    const auto circle = circlePixels();
    int inNeighbours = 0;
    for (const auto& [x, y] : circle) {
        EXPECT_EQ(title.pixel(x, y), 3) << x << "," << y;
        // Column 39, where the "c" stands, covers x 304 to 311. A pixel outside that range lies in
        // a neighbouring cell, which a blank drawn with the credit text could wipe out.
        inNeighbours += (x < 304 || x > 311) ? 1 : 0;
    }
    EXPECT_GT(inNeighbours, 0);  // some of them lie in the blank cells beside the "c"
    EXPECT_EQ(title.pixel(301, 440), 3);
    EXPECT_EQ(title.pixel(313, 440), 3);
    EXPECT_EQ(title.record.character(28, 39), 'c');  // inside the circle: a copyright sign
}

TEST(ProgramTest, AnswerYAddsTheSobrietyPromptBelowTheTitle) {
    ScriptedRun run;
    run.keyboard.keepImages = true;
    run.keys("y").go();
    ASSERT_EQ(run.waits().size(), 2U);
    const Wait& wait = run.waits()[1];
    EXPECT_EQ(wait.text(3, 24, 23), "Welcome to the Daywell!");
    EXPECT_EQ(wait.text(8, 36, 10), "06-15-1998");
    EXPECT_EQ(wait.row(13), blank(39) + "y" + blank(40));
    EXPECT_EQ(wait.row(17), blank(32) + "Please input your" + blank(31));
    EXPECT_EQ(wait.row(19), blank(27) + "Sobriety Date [mm-dd-yyyy]" + blank(27));
    EXPECT_EQ(wait.row(21), blank(35) + kBlock + blank(44));
    const ScreenImage& image = run.keyboard.images[1];
    // A full count in colour 3 means the block fills its whole cell, with no black left in it.
    EXPECT_EQ(countPixels(image, 3, cellRect(21, 36)), kPixelsPerCell);
    // The sobriety date's box, x 276 to 362, y 316 to 336.
    EXPECT_EQ(countPixels(image, 2, 276, 316, 362, 316), 87);
    EXPECT_EQ(countPixels(image, 2, 276, 336, 362, 336), 87);
    EXPECT_EQ(countPixels(image, 2, 276, 316, 276, 336), 21);
    EXPECT_EQ(countPixels(image, 2, 362, 316, 362, 336), 21);
    // The title's green plus a second box as large as the date box: 2,172 + 2 x 212 + 68 = 2,664.
    // A leftover or missing line would change the sum.
    EXPECT_EQ(countPixels(image, 2),
              (2 * 624 + 2 * 464 - 4) + 2 * (2 * 87 + 2 * 21 - 4) + (2 * 15 + 2 * 21 - 4));
}

TEST(ProgramTest, ACorrectedDateShowsOnTheTitleAndIsPutBackAtExit) {
    ScriptedRun run;
    const ProgramEnd end = run.keys("n12/31/1999y03-20-1991").key(kEscape).go();
    EXPECT_EQ(end.reason, EndReason::userLeft);
    // The answer, ten characters of today's date, the title again, ten characters of the sobriety
    // date, and the results. Wait 11 is therefore the corrected title and wait 22 the results.
    ASSERT_EQ(run.waits().size(), 1U + 10U + 1U + 10U + 1U);
    const Wait& asking = run.waits()[1];
    EXPECT_EQ(asking.row(6), blank(21) + "Please input today's date:" + blank(33));
    EXPECT_EQ(asking.row(8), blank(35) + kBlock + blank(44));
    EXPECT_EQ(asking.cell(13, 40), 'n');
    expectTitle(run.waits()[11], "12-31-1999");
    const Wait& results = run.waits()[22];
    const long days = daysBothCounted(1991, 3, 20, 1999, 12, 31);
    EXPECT_EQ(results.text(12, 22, 19), "That is a total of ");
    EXPECT_EQ(results.text(12, 41, 14), "3,209 days, or");
    ASSERT_EQ(days, 3209);
    // The first entry is the correction and the second the date put back at exit. Looking at
    // clock.today alone could not tell this from a clock that was left alone.
    EXPECT_EQ(run.clock.written, (std::vector<DateParts>{kDec31, kJune15}));
    EXPECT_EQ(run.clock.today, kJune15);
    EXPECT_EQ(run.speaker.beeps, 0);
}

// What a correction writes to the clock; the notices of those refused are the
// line front end's to read out (line_front_end_test).
TEST(ProgramTest, ACorrectionIsWrittenOnlyWhenItsTextRulesAndTheClockTakeIt) {
    struct Case {
        const char* typed;
        bool clockRefuses;
        std::vector<DateParts> written;  // by the correction, then by the exit
    };
    // The accepted case mixes "/" and "-", so the two separators need not match. The others fail
    // in different ways: a clock that refuses a good date, a day that does not exist, a year after
    // 2099, and backslashes.
    const Case cases[] = {
        {"12/31-1999", false, {kDec31, kJune15}},
        {"12-31-1999", true, {}},
        {"02-29-1999", false, {}},
        {"01-01-2100", false, {}},
        {"12\\31\\1999", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ScriptedRun run;
        run.clock.refuseAll = c.clockRefuses;
        run.keys("n").keys(c.typed).key(kEscape).go();
        EXPECT_EQ(run.clock.written, c.written);
        EXPECT_EQ(run.clock.today, kJune15);
        // An empty list stands for a refused correction, which beeps once; an accepted one makes
        // no sound.
        EXPECT_EQ(run.speaker.beeps, c.written.empty() ? 1 : 0);
        expectTitle(run.waits().back(), c.written.empty() ? "06-15-1998" : "12-31-1999");
    }
}

TEST(ProgramTest, AnUnconfirmedAnswerAsksAgainOnTheSameScreen) {
    // Keys that the answer field takes but that are neither "y" nor "n". They cost one more wait,
    // so the results move from wait 11 to wait 12.
    for (const std::string answer : {"7", "-", "/", "\\", "0"}) {
        SCOPED_TRACE(answer);
        ScriptedRun run;
        run.keyboard.keepImages = true;
        const ProgramEnd end = run.keys(answer).keys("y03-20-1991").key(kEscape).go();
        EXPECT_EQ(end.reason, EndReason::userLeft);
        ASSERT_EQ(run.waits().size(), 13U);
        expectTitle(run.waits()[1], "06-15-1998");
        EXPECT_EQ(run.keyboard.images[1].pixels, run.keyboard.images[0].pixels);
        EXPECT_EQ(run.keyboard.images[1].record.cells, run.keyboard.images[0].record.cells);
        EXPECT_EQ(run.keyboard.images[1].record.input, run.keyboard.images[0].record.input);
        // Beside the pixels, the answer typed is said once, and nothing refused.
        EXPECT_EQ(run.keyboard.images[1].record.finishedField, answer);
        EXPECT_EQ(run.keyboard.images[1].record.notice, "");
        EXPECT_TRUE(isJune15Results(run.waits()[12]));
        EXPECT_TRUE(run.clock.written.empty());
        EXPECT_EQ(run.speaker.beeps, 0);
    }
}

TEST(ProgramTest, AThousandUnconfirmedAnswersInARow) {
    ScriptedRun run;
    const ProgramEnd end = run.keys(std::string(1000, '7')).keys("y03-20-1991").key(kEscape).go();
    EXPECT_EQ(end.reason, EndReason::userLeft);
    // 1,000 refused answers and the "y" make 1,001 title waits, then come ten for the date and one
    // for the results.
    ASSERT_EQ(run.waits().size(), 1001U + 10U + 1U);
    int asked = 0;
    for (const Wait& wait : run.waits()) {
        asked += isTitle(wait) ? 1 : 0;
    }
    EXPECT_EQ(asked, 1001);
    EXPECT_TRUE(isJune15Results(run.waits().back()));
    // Asking again must not take the graphics mode again, however many rounds there are.
    EXPECT_EQ(run.display.modeTaken, 1);
}

// A sobriety date the checks reject, and a typed today's date the clock
// refuses, both answer with one beep and the title screen again: the typed
// date gone, the clock as it was, and the next try goes through.
TEST(ProgramTest, AFailedDateBeepsOnceAndTheTitleComesBack) {
    // Each entry is one answer and ten characters, so the indexes below hold for all of them: 11
    // is the title after the failure, 12 the start of the next field and 22 the results.
    const std::vector<std::string> firstKeys = {
        // sobriety dates: not a date, a year before 1900, a year after today's
        "y02-30-1991", "y13-20-1991", "y03-20-1899", "y06-15-1999", "yYYYYNNNNyy", "y12/31/1999",
        // today's dates the clock refuses
        "n02-29-1999", "n13-01-1999", "n00-10-1999", "n01-01-1979", "n01-01-2100", "n12\\31\\1999",
        "nY1-01-1999"};
    for (const std::string& keys : firstKeys) {
        SCOPED_TRACE(keys);
        ScriptedRun run;
        const ProgramEnd end = run.keys(keys).keys("y03-20-1991").key(kEscape).go();
        EXPECT_EQ(end.reason, EndReason::userLeft);
        ASSERT_EQ(run.waits().size(), 23U);
        // Wait 10 is where the tenth character is read. The beep must come after it, once the date
        // is complete, and not while it is being typed.
        EXPECT_EQ(run.waits()[10].beepsSoFar, 0);
        EXPECT_EQ(run.waits()[11].beepsSoFar, 1);
        expectTitle(run.waits()[11], "06-15-1998");  // rows 17 to 21 blank: the date is gone
        EXPECT_EQ(run.waits()[12].text(21, 36, 10), kBlock + blank(9));
        EXPECT_TRUE(isJune15Results(run.waits()[22]));
        EXPECT_EQ(run.speaker.beeps, 1);
        EXPECT_TRUE(run.clock.written.empty());
        EXPECT_EQ(run.clock.today, kJune15);
    }
}

TEST(ProgramTest, ASobrietyDateAfterTodayStartsOverSilently) {
    // These dates are later than today but in the same year, so the year check lets them through
    // and the negative day count sends the program back without a beep. 06-15-1999, a year later,
    // beeps instead.
    for (const std::string sobriety : {"06-16-1998", "07-01-1998", "12-31-1998"}) {
        SCOPED_TRACE(sobriety);
        ScriptedRun run;
        const ProgramEnd end = run.keys("y" + sobriety + "y03-20-1991").key(kEscape).go();
        EXPECT_EQ(end.reason, EndReason::userLeft);
        ASSERT_EQ(run.waits().size(), 23U);
        expectTitle(run.waits()[11], "06-15-1998");
        EXPECT_TRUE(isJune15Results(run.waits()[22]));
        EXPECT_EQ(run.speaker.beeps, 0);
    }
}

TEST(ProgramTest, SpaceOnTheResultsStartsOverAndOtherKeysEnd) {
    ScriptedRun run;
    const ProgramEnd end = run.keys("y03-20-1991 ").keys("y06-15-1998").key(kEscape).go();
    EXPECT_EQ(end.reason, EndReason::userLeft);
    ASSERT_EQ(run.waits().size(), 24U);
    EXPECT_TRUE(isJune15Results(run.waits()[11]));
    expectTitle(run.waits()[12], "06-15-1998");
    // The same day: day 1.
    EXPECT_EQ(run.waits()[23].text(10, 24, 31), " 0 years, 0 months, and 1 days!");
    // The four blanks at the end are part of the check: "1 days, or" is shorter than the "2,645
    // days, or" shown before, whose last characters must not remain.
    EXPECT_EQ(run.waits()[23].text(12, 22, 33), "That is a total of 1 days, or    ");
    EXPECT_EQ(run.display.modeTaken, 1);
    EXPECT_EQ(run.display.givenBack, 1);

    for (const int key : std::initializer_list<int>{kEscape, 13, 'q', 'y', 0, 9, 8}) {
        SCOPED_TRACE(key);
        ScriptedRun other;
        // The "y" queued after the ending key must stay unread. One key remaining shows that the
        // run ended on that key and did not skip it and wait for another.
        EXPECT_EQ(other.keys("y03-20-1991").key(key).keys("y").go().reason, EndReason::userLeft);
        EXPECT_EQ(other.waits().size(), 12U);
        EXPECT_EQ(other.keyboard.remaining(), 1U);
        EXPECT_EQ(other.display.givenBack, 1);
    }
}

TEST(ProgramTest, KeysTypedAheadAreReadInOrder) {
    // Enter typed right after the tenth character: the field has ended by
    // itself, so the Enter is the key the results screen reads.
    ScriptedRun enter;
    EXPECT_EQ(enter.keys("y03-20-1991\r").go().reason, EndReason::userLeft);
    EXPECT_EQ(enter.waits().size(), 12U);
    EXPECT_TRUE(isJune15Results(enter.waits().back()));
    EXPECT_EQ(enter.keyboard.remaining(), 0U);
    EXPECT_EQ(enter.display.givenBack, 1);

    // A space typed ahead starts over at once.
    ScriptedRun space;
    // The space is used up by the results screen, so the title that follows finds no key: wait 13
    // is that title, and the reason is keyboardEnded, not userLeft.
    EXPECT_EQ(space.keys("y03-20-1991 ").go().reason, EndReason::keyboardEnded);
    ASSERT_EQ(space.waits().size(), 13U);
    expectTitle(space.waits()[12], "06-15-1998");
}

TEST(ProgramTest, ARefusedDateAfterACorrectionKeepsTheCorrection) {
    ScriptedRun run;
    run.keys("n12-31-1999n02-29-1999").go();
    ASSERT_EQ(run.waits().size(), 23U);
    // The title goes back to the corrected date, not to the 06-15-1998 the run began with: a
    // refusal undoes nothing that was accepted earlier.
    expectTitle(run.waits()[22], "12-31-1999");
    EXPECT_EQ(run.speaker.beeps, 1);
    // The keys ran out there; the exit still puts the first date back.
    EXPECT_EQ(run.clock.written, (std::vector<DateParts>{kDec31, kJune15}));
}

// Every way of leaving puts back the date the clock held before the first
// correction of the run, however the run went after it.
TEST(ProgramTest, TheExitPutsBackTheDateFromBeforeTheFirstCorrection) {
    struct Case {
        const char* name;
        std::string keys;
        EndReason reason;
        std::vector<DateParts> written;
        const char* lastTitle;  // the date on the last title screen shown
    };
    // Escape as a string, so that a case can hold its whole script in one piece and the cases
    // where the keyboard runs out can leave it off.
    const std::string esc(1, static_cast<char>(kEscape));
    // However many corrections there are, the list ends with a single kJune15. After two it is
    // kDec31, kJan15, kJune15: the exit goes straight back to the first date and does not step
    // through the one between.
    const std::vector<Case> cases = {
        {"one correction",
         "n12-31-1999y03-20-1991" + esc,
         EndReason::userLeft,
         {kDec31, kJune15},
         "12-31-1999"},
        {"two corrections",
         "n12-31-1999n01-15-2000y03-20-1991" + esc,
         EndReason::userLeft,
         {kDec31, kJan15, kJune15},
         "01-15-2000"},
        {"after SPACE",
         "n12-31-1999y03-20-1991 y03-20-1991" + esc,
         EndReason::userLeft,
         {kDec31, kJune15},
         "12-31-1999"},
        {"corrections before and after SPACE",
         "n12-31-1999y03-20-1991 n01-15-2000y03-20-1991" + esc,
         EndReason::userLeft,
         {kDec31, kJan15, kJune15},
         "01-15-2000"},
        {"after a rejected date",
         "n12-31-1999y02-30-1991y03-20-1991" + esc,
         EndReason::userLeft,
         {kDec31, kJune15},
         "12-31-1999"},
        {"after a negative span",
         "n06-01-1999y07-01-1999y03-20-1991" + esc,
         EndReason::userLeft,
         {DateParts{1999, 6, 1}, kJune15},
         "06-01-1999"},
        {"the keyboard ends in the sobriety date",
         "n12-31-1999y03-2",
         EndReason::keyboardEnded,
         {kDec31, kJune15},
         "12-31-1999"},
        {"the keyboard ends in the correction",
         "n12-31-1999n01-1",
         EndReason::keyboardEnded,
         {kDec31, kJune15},
         "12-31-1999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRun run;
        EXPECT_EQ(run.keys(c.keys).go().reason, c.reason);
        EXPECT_EQ(run.clock.written, c.written);
        EXPECT_EQ(run.clock.today, kJune15);
        // The last wait may be the results or the middle of a field, so the last title is searched
        // for. The pointer stays good because the run is over and its waits no longer change.
        const Wait* last = nullptr;
        for (const Wait& wait : run.waits()) {
            last = isTitle(wait) ? &wait : last;
        }
        // Stops the test before the next line would read through a null pointer when no title was
        // found.
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->text(8, 36, 10), c.lastTitle);
    }
}

TEST(ProgramTest, ADisplayWithoutTheModeEndsWithTheErrorReport) {
    ScriptedRun run;
    run.display.refuseMode = true;
    // The script holds a correction and a full date, so a run that went on without the mode would
    // show up in the waits and in clock.written.
    const ProgramEnd end = run.keys("n12-31-1999y03-20-1991").key(kEscape).go();
    EXPECT_EQ(end.reason, EndReason::displayFailed);
    EXPECT_EQ(daywell::program::kDisplayFailedReport, "Error 5 at pgm-ctr: 1");
    EXPECT_TRUE(run.waits().empty());
    EXPECT_EQ(run.display.presented, 0);
    EXPECT_TRUE(run.clock.written.empty());
    EXPECT_EQ(run.clock.today, kJune15);
    EXPECT_EQ(run.speaker.beeps, 0);
}

}  // namespace

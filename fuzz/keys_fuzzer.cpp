// Key streams through the whole program on the in-memory devices.
//
// The fuzzer's bytes become a today's date, two device settings and up to
// kMaxKeys keystrokes for runProgram. A checking keyboard looks at the picture
// presented before every key it gives and stops the run (abort) at the first
// thing that is wrong:
//  - every pixel is 0, a glyph's ink in the colour of its cell (2 or 3), a line
//    of the frame or of a field box in colour 2, or the circle mark in colour 3;
//    every cell holds printable ASCII or the block; the frame is whole;
//  - the screen is the title screen or the results screen; on the title screen
//    exactly one block shows, inside the field being edited, with only accepted
//    characters before it and blanks after it, and the cell after the field is
//    blank; the date box shows the clock's date; the record's input point is
//    the block's cell, a field's, or on the results screen the start of the
//    prompt;
//  - from one wait to the next, the key given did what it should: an accepted
//    character added, backspace taking one off, anything else ignored; a full
//    field leads to the screen that follows it; on the results screen only
//    SPACE leads anywhere, and the total is the calendar's day count plus one;
//  - at the end: the display given back, the clock holding the date it had at
//    start, every date written to the clock a real one from 1980 to 2099, and
//    no key read after the keyboard ended.
//
// To keep to thousands of inputs a second, each wait checks only the text rows
// that can have changed since the last wait: those whose pixels the in-memory
// display took again (it takes only the rows the image marks as drawn and that
// differ from its copy; every 16th present compares its copy with the rest of
// the image, so a row drawn but not marked cannot pass unseen) and those whose
// cells changed. At an input's first wait every row can have changed, and the
// rows as they were in a row that passed in an earlier input are skipped.
//
// Input: two bytes for today (a day from 01-01-1980 to 12-31-2099), one byte of
// settings (bit 0: the clock refuses every date; bit 1: the display refuses its
// mode), then one keystroke per byte: below 0xF0 an entry of kKeyTable, from
// 0xF0 on the byte after it as a raw character code.
#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/keys.hpp"
#include "program/driver.hpp"
#include "surface/pc_font.hpp"
#include "testing/date_oracles.hpp"
#include "testing/memory_devices.hpp"
#include "testing/screen_reader.hpp"

namespace {

using namespace std::chrono;
using daywell::calendar::DateParts;
using daywell::devices::kCellHeight;
using daywell::devices::kCellWidth;
using daywell::devices::kEndOfInput;
using daywell::devices::kScreenHeight;
using daywell::devices::kScreenWidth;
using daywell::devices::kTextColumns;
using daywell::devices::kTextRows;
using daywell::devices::ScreenImage;

constexpr std::size_t kMaxKeys = 1500;
using daywell::devices::kBackspace;
using daywell::devices::kSpace;
constexpr std::uint8_t kBlock = daywell::devices::kBlockCursor;
constexpr std::string_view kAccepted = "1234567890-/\\YyNn";
// The accepted characters first, so that most bytes type something.
constexpr std::string_view kKeyTable =
    "1234567890-/\\YyNn"
    "\x08 \x1b\x0d\x09\x7f"
    "aZ";
constexpr std::uint8_t kRawKey = 0xF0;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "keys_fuzzer: %s\n", what.c_str());
    std::abort();
}

// Stops the run when `condition` is false; the message is built only then.
#define REQUIRE(condition, message) \
    do {                            \
        if (!(condition)) {         \
            fail(message);          \
        }                           \
    } while (false)

bool accepted(int key) {
    return key > 0 && key < 256 && kAccepted.find(static_cast<char>(key)) != std::string_view::npos;
}

std::string keyName(int key) {
    return key == kEndOfInput ? "end" : std::to_string(key);
}

DateParts dateOfDay(int dayNumber) {
    const year_month_day date{sys_days{1980y / January / 1} + days{dayNumber}};
    return DateParts{static_cast<int>(date.year()), static_cast<int>(unsigned{date.month()}),
                     static_cast<int>(unsigned{date.day()})};
}

std::optional<sys_days> realDate(int y, int m, int d) {
    const year_month_day date{year{y}, month{static_cast<unsigned>(m)},
                              day{static_cast<unsigned>(d)}};
    if (m < 1 || m > 12 || d < 1 || d > 31 || !date.ok()) {
        return std::nullopt;
    }
    return sys_days{date};
}

std::string dateText(const DateParts& d) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", d.month, d.day, d.year);
    return text;
}

// The text of dateText, made without a string or printf, for a check at
// every wait. Years from 1980 to 2099 only: the clock holds no other.
struct DateCells {
    explicit DateCells(const DateParts& d) {
        auto two = [this](int at, int v) {
            text[at] = static_cast<char>('0' + v / 10 % 10);
            text[at + 1] = static_cast<char>('0' + v % 10);
        };
        two(0, d.month);
        text[2] = '-';
        two(3, d.day);
        text[5] = '-';
        two(6, d.year / 100);
        two(8, d.year);
        ok = d.month >= 0 && d.month < 100 && d.day >= 0 && d.day < 100 && d.year >= 0 &&
             d.year < 10000;
    }
    char text[10];
    bool ok;  // false for a date dateText writes wider
};

// ---------------------------------------------------------------------------
// The picture.

struct Field {
    int row, column, length;
};
constexpr Field kAnswerField{13, 40, 1};
constexpr Field kTodayField{8, 36, 10};
constexpr Field kSobrietyField{21, 36, 10};

// Pixels that lines (colour 2) and the circle mark (colour 3) may cover, and
// the cells that hold any of them.
struct Masks {
    std::vector<std::uint8_t> line, circle;
    // The same as bytes of 0xFF, so that eight pixels are read as one word.
    std::vector<std::uint8_t> lineBytes, circleBytes;
    std::array<std::vector<int>, kTextRows> frame;  // the frame's pixels, by text row
    std::vector<std::uint8_t> specialCell;
};

const Masks& masks() {
    static const Masks built = [] {
        Masks m;
        m.line.assign(kScreenWidth * kScreenHeight, 0);
        m.circle.assign(kScreenWidth * kScreenHeight, 0);
        m.specialCell.assign(kTextColumns * kTextRows, 0);
        auto rectangle = [&m](int left, int top, int right, int bottom, bool frame) {
            for (int x = left; x <= right; ++x) {
                for (const int y : {top, bottom}) {
                    m.line[y * kScreenWidth + x] = 1;
                    if (frame) {
                        m.frame[y / kCellHeight].push_back(y * kScreenWidth + x);
                    }
                }
            }
            for (int y = top; y <= bottom; ++y) {
                for (const int x : {left, right}) {
                    m.line[y * kScreenWidth + x] = 1;
                    if (frame) {
                        m.frame[y / kCellHeight].push_back(y * kScreenWidth + x);
                    }
                }
            }
        };
        rectangle(8, 8, 631, 471, true);
        for (const Field& f : {kAnswerField, kTodayField, kSobrietyField}) {
            // Three blank pixels left of and above the cells, two to the right,
            // the bottom line on the next row's first pixel row.
            rectangle(8 * (f.column - 1) - 4, 16 * (f.row - 1) - 4,
                      8 * (f.column - 1) + 8 * f.length + 2, 16 * f.row, false);
        }
        for (int y = 440 - 8; y <= 440 + 8; ++y) {
            for (int x = 307 - 8; x <= 307 + 8; ++x) {
                const double distance = std::hypot(x - 307.0, y - 440.0);
                if (std::abs(distance - 6.0) < 1.0) {
                    m.circle[y * kScreenWidth + x] = 1;
                }
            }
        }
        m.lineBytes.assign(kScreenWidth * kScreenHeight, 0);
        m.circleBytes.assign(kScreenWidth * kScreenHeight, 0);
        for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
            m.lineBytes[i] = m.line[i] != 0 ? 0xFF : 0;
            m.circleBytes[i] = m.circle[i] != 0 ? 0xFF : 0;
            if (m.line[i] || m.circle[i]) {
                const int x = i % kScreenWidth;
                const int y = i / kScreenWidth;
                m.specialCell[(y / kCellHeight) * kTextColumns + x / kCellWidth] = 1;
            }
        }
        return m;
    }();
    return built;
}

std::uint8_t cellAt(const ScreenImage& image, int row, int column) {
    return image.record.character(row, column);
}

using daywell::testing::cellText;

using daywell::devices::CellRecord;

// The record's cells from cell `index` on, as bytes, for comparing them whole.
const std::uint8_t* cellBytes(const daywell::devices::ScreenRecord::Cells& cells, int index) {
    return reinterpret_cast<const std::uint8_t*>(cells.data() + index);
}
constexpr std::size_t kRowCellBytes = sizeof(CellRecord) * kTextColumns;

// Whether the cells of `row` from `column` on hold `text` (no copy made).
bool cellsHold(const ScreenImage& image, int row, int column, std::string_view text) {
    const CellRecord* const cells = &image.record.cell(row, column);
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (cells[at].character != static_cast<std::uint8_t>(text[at])) {
            return false;
        }
    }
    return true;
}

// Whether `length` cells of `row` from `column` on are blank.
bool cellsBlank(const ScreenImage& image, int row, int column, int length) {
    const CellRecord* const cells = &image.record.cell(row, column);
    return std::all_of(cells, cells + length,
                       [](const CellRecord& c) { return c.character == ' '; });
}

// A byte of a glyph row as eight pixels of value 1 where its bits are set, the
// leftmost pixel first in memory.
const std::array<std::uint64_t, 256> kSpread = [] {
    std::array<std::uint64_t, 256> spread{};
    for (int b = 0; b < 256; ++b) {
        for (int x = 0; x < kCellWidth; ++x) {
            if ((b & (0x80 >> x)) != 0) {
                const int byte =
                    std::endian::native == std::endian::little ? x : kCellWidth - 1 - x;
                spread[b] |= std::uint64_t{1} << (8 * byte);
            }
        }
    }
    return spread;
}();

// Where each code's glyph has its first ink, as an offset into its cell's
// pixels (y * 640 + x), or -1 for a glyph without ink.
const std::array<int, 256> kFirstInk = [] {
    std::array<int, 256> first{};
    for (int code = 0; code < 256; ++code) {
        first[code] = -1;
        const auto& glyph = daywell::surface::kGlyphs[code];
        for (int y = 0; y < kCellHeight && first[code] < 0; ++y) {
            if (glyph[y] != 0) {
                first[code] = y * kScreenWidth + std::countl_zero(glyph[y]);
            }
        }
    }
    return first;
}();

// The pixel checks below are the oracle's inner loops: they read only whole
// rows of the fixed-size image, at offsets bounded by its sizes, and run over
// most of a row at every wait. They are left out of the sanitizers' checks of
// each load and each pointer step, which would keep them from being
// vectorised (the program's own code keeps every check), and compare without
// memcmp, whose interceptors look at the shadow of every byte compared and
// hand the bytes to the fuzzer's comparison tracing.
#define PIXEL_CHECK __attribute__((no_sanitize("address", "undefined")))

static_assert(kTextColumns % 8 == 0 && kScreenWidth % 8 == 0);

// Whether `size` bytes (a multiple of 8) at `a` and `b` are the same; a block
// of 256 bytes at a time, so that rows that differ are left early.
PIXEL_CHECK bool sameWords(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
    std::size_t at = 0;
    for (; at + 256 <= size; at += 256) {
        std::uint64_t differ = 0;
        for (std::size_t i = 0; i < 256; i += 8) {
            std::uint64_t x, y;
            __builtin_memcpy(&x, a + at + i, sizeof x);
            __builtin_memcpy(&y, b + at + i, sizeof y);
            differ |= x ^ y;
        }
        if (differ != 0) {
            return false;
        }
    }
    std::uint64_t differ = 0;
    for (; at < size; at += 8) {
        std::uint64_t x, y;
        __builtin_memcpy(&x, a + at, sizeof x);
        __builtin_memcpy(&y, b + at, sizeof y);
        differ |= x ^ y;
    }
    return differ == 0;
}

// A cell no line or circle crosses: exactly its glyph, in one ink colour, 2 or
// 3 (or none at all).
PIXEL_CHECK void checkPlainCell(const std::uint8_t* pixels, int code, int left, int top) {
    const std::uint8_t* const bits = daywell::surface::kGlyphs[code].data();
    const std::uint8_t* const cell = pixels + top * kScreenWidth + left;
    const int first = kFirstInk[code];
    const std::uint64_t ink = first < 0 ? 0 : cell[first];
    REQUIRE(ink == 0 || ink == 2 || ink == 3, "ink of colour " + std::to_string(ink));
    const std::uint64_t* const spread = kSpread.data();
    for (int y = 0; y < kCellHeight; ++y) {
        std::uint64_t row;
        std::memcpy(&row, cell + y * kScreenWidth, sizeof row);
        REQUIRE(row == spread[bits[y]] * ink,
                "cell at x " + std::to_string(left) + " y " + std::to_string(top) +
                    " is not its glyph (pixel row " + std::to_string(y) + ")");
    }
}

// A cell that lines or the circle cross, pixel by pixel: says what is wrong.
void reportSpecialCell(const std::uint8_t* pixels, int code, int left, int top) {
    const Masks& m = masks();
    const std::uint8_t* const line = m.line.data();
    const std::uint8_t* const circle = m.circle.data();
    const std::uint8_t* const bits = daywell::surface::kGlyphs[code].data();
    std::uint8_t ink = 0;
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
            const int at = (top + y) * kScreenWidth + left + x;
            const std::uint8_t p = pixels[at];
            const bool lineHere = line[at] != 0 && p == 2;
            const bool circleHere = circle[at] != 0 && p == 3;
            if ((bits[y] & (0x80 >> x)) != 0) {
                REQUIRE(p == 2 || p == 3, "glyph ink missing at x " + std::to_string(left + x) +
                                              " y " + std::to_string(top + y));
                if (!lineHere && !circleHere) {
                    REQUIRE(ink == 0 || ink == p, "two ink colours in one cell");
                    ink = p;
                }
            } else {
                REQUIRE(p == 0 || lineHere || circleHere, "stray pixel " + std::to_string(p) +
                                                              " at x " + std::to_string(left + x) +
                                                              " y " + std::to_string(top + y));
            }
        }
    }
}

// 0xFF in each byte of `word` that equals `value`, 0 in the others.
PIXEL_CHECK constexpr std::uint64_t bytesEqual(std::uint64_t word, std::uint8_t value) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t t = word ^ (0x0101010101010101ULL * value);
    const std::uint64_t zeroHigh =
        ~(((t & kLow7) + kLow7) | t | kLow7);  // 0x80 where t's byte is 0
    return (zeroHigh >> 7) * 0xFF;
}

// A cell that lines or the circle cross, eight pixels at a time: every glyph
// pixel 2 or 3, every other pixel 0 or a line (2) or the circle (3) where they
// may be, and the glyph's pixels not under a line or the circle in one colour.
PIXEL_CHECK void checkSpecialCell(const std::uint8_t* pixels, int code, int left, int top) {
    const Masks& m = masks();
    const std::uint8_t* const bits = daywell::surface::kGlyphs[code].data();
    std::uint64_t inTwo = 0;
    std::uint64_t inThree = 0;
    bool wrong = false;
    for (int y = 0; y < kCellHeight; ++y) {
        const std::size_t at = std::size_t(top + y) * kScreenWidth + left;
        std::uint64_t p, line, circle;
        std::memcpy(&p, pixels + at, sizeof p);
        std::memcpy(&line, m.lineBytes.data() + at, sizeof line);
        std::memcpy(&circle, m.circleBytes.data() + at, sizeof circle);
        const std::uint64_t glyph = kSpread[bits[y]] * 0xFF;
        const std::uint64_t two = bytesEqual(p, 2);
        const std::uint64_t three = bytesEqual(p, 3);
        const std::uint64_t over = (line & two) | (circle & three);
        wrong |= ((~glyph & ~(bytesEqual(p, 0) | over)) | (glyph & ~(two | three))) != 0;
        inTwo |= glyph & ~over & two;
        inThree |= glyph & ~over & three;
    }
    if (wrong || (inTwo != 0 && inThree != 0)) {
        reportSpecialCell(pixels, code, left, top);
        fail("cell at x " + std::to_string(left) + " y " + std::to_string(top) + " is wrong");
    }
}

constexpr std::size_t kRowPixels = std::size_t{kScreenWidth} * kCellHeight;

// The cells first: a typed key changes them, and they are few.
bool sameTextRow(const ScreenImage& a, const ScreenImage& b, int row) {
    return sameWords(cellBytes(a.record.cells, row * kTextColumns),
                     cellBytes(b.record.cells, row * kTextColumns), kRowCellBytes) &&
           sameWords(&a.pixels[row * kRowPixels], &b.pixels[row * kRowPixels], kRowPixels);
}

// Every pixel accounted for by the cells' glyphs, the lines and the circle, and
// the frame whole, in the text rows of `rows` (bit r - 1 for row r): the others
// are as at the last wait, where they passed. With `passed`, rows that passed
// in an earlier input, the rows of `rows` that are as in it are skipped, and
// the others are checked and then taken into it.
void checkPixels(const ScreenImage& image, std::uint32_t rows, ScreenImage* passed) {
    const Masks& m = masks();
    REQUIRE(image.palette == daywell::devices::kVgaPalette, "palette is not the standard one");
    for (int row = 0; row < kTextRows; ++row) {
        if ((rows >> row & 1) == 0 || (passed != nullptr && sameTextRow(image, *passed, row))) {
            continue;
        }
        const std::uint8_t* const pixels = image.pixels.data();
        const CellRecord* const cells = image.record.cells.data() + row * kTextColumns;
        const std::uint8_t* const special = m.specialCell.data() + row * kTextColumns;
        for (int column = 0; column < kTextColumns; ++column) {
            const std::uint8_t code = cells[column].character;
            REQUIRE((code >= 32 && code < 127) || code == kBlock,
                    "cell holds code " + std::to_string(code));
            const int left = column * kCellWidth;
            const int top = row * kCellHeight;
            if (special[column] != 0) {
                checkSpecialCell(pixels, code, left, top);
            } else {
                checkPlainCell(pixels, code, left, top);
            }
        }
        for (const int at : m.frame[row]) {
            REQUIRE(pixels[at] == 2, "the frame has a gap at pixel " + std::to_string(at));
        }
        if (passed != nullptr) {
            std::memcpy(&passed->pixels[row * kRowPixels], &image.pixels[row * kRowPixels],
                        kRowPixels);
            std::memcpy(&passed->record.cells[row * kTextColumns],
                        &image.record.cells[row * kTextColumns], kRowCellBytes);
        }
    }
}

// ---------------------------------------------------------------------------
// What a wait shows.

enum class Where { answer, todaysDate, sobriety, results };

const char* whereName(Where w) {
    switch (w) {
        case Where::answer:
            return "answer field";
        case Where::todaysDate:
            return "today's-date field";
        case Where::sobriety:
            return "sobriety field";
        case Where::results:
            return "results screen";
    }
    return "?";
}

Field fieldOf(Where w) {
    return w == Where::answer       ? kAnswerField
           : w == Where::todaysDate ? kTodayField
                                    : kSobrietyField;
}

struct Wait {
    Where where = Where::answer;
    std::string text;     // the field's characters typed so far
    long long total = 0;  // results: the total of days shown
    DateParts clock;      // the clock's date at the wait
    int beeps = 0;
};

// The blocks in the cells.
long countBlocks(const ScreenImage& image) {
    return std::count_if(image.record.cells.begin(), image.record.cells.end(),
                         [](const CellRecord& c) { return c.character == kBlock; });
}

Wait observe(const ScreenImage& image, std::uint32_t rows, ScreenImage* passed,
             const DateParts& clock, int beeps) {
    checkPixels(image, rows, passed);
    Wait wait;
    wait.clock = clock;
    wait.beeps = beeps;
    REQUIRE(cellsHold(image, 3, 24, "Welcome to the Daywell!"), "heading missing");
    const long blocks = countBlocks(image);
    if (cellsHold(image, 6, 33, "CONGRATULATIONS!")) {
        REQUIRE(blocks == 0, "a block on the results screen");
        REQUIRE(image.record.input == (daywell::devices::InputPoint{24, 15, false}),
                "the results screen does not wait at its prompt");
        REQUIRE(cellsHold(image, 24, 15, "Press [SPACE] for another date. Any other key to exit."),
                "results prompt missing");
        const std::string row12 = cellText(image, 12, 1, kTextColumns);
        const auto from = row12.find("That is a total of ");
        REQUIRE(from != std::string::npos, "total missing");
        long long total = 0;
        for (std::size_t at = from + 19; at < row12.size() && row12[at] != ' '; ++at) {
            if (row12[at] != ',') {
                REQUIRE(row12[at] >= '0' && row12[at] <= '9', "total not a number: " + row12);
                total = total * 10 + (row12[at] - '0');
            }
        }
        wait.where = Where::results;
        wait.total = total;
        return wait;
    }
    REQUIRE(cellsHold(image, 11, 30, "Is this correct [y/n]?"), "neither title nor results");
    const bool entering = cellsHold(image, 6, 22, "Please input today's date:");
    const bool sobriety = cellsHold(image, 17, 33, "Please input your") &&
                          cellsHold(image, 19, 28, "Sobriety Date [mm-dd-yyyy]");
    REQUIRE(!(entering && sobriety), "both date prompts at once");
    REQUIRE(blocks == 1, "title screen with " + std::to_string(blocks) + " blocks");
    if (!entering) {
        REQUIRE(cellsBlank(image, 6, 22, 15) && cellsHold(image, 6, 37, "Today is:  "),
                "row 6 is neither label");
        const DateCells shown(clock);
        REQUIRE(shown.ok ? cellsHold(image, 8, 36, std::string_view(shown.text, 10))
                         : cellsHold(image, 8, 36, dateText(clock)),
                "date box shows " + cellText(image, 8, 36, 10) + ", clock " + dateText(clock));
    }
    if (!sobriety) {
        REQUIRE(cellsBlank(image, 17, 1, kTextColumns) && cellsBlank(image, 19, 1, kTextColumns),
                "stale sobriety prompt");
    }
    wait.where = entering ? Where::todaysDate : sobriety ? Where::sobriety : Where::answer;
    const std::uint8_t answer = cellAt(image, 13, 40);
    if (entering) {
        REQUIRE(answer == 'n' || answer == 'N', "entering a date after answer " + keyName(answer));
    } else if (sobriety) {
        REQUIRE(answer == 'y' || answer == 'Y', "sobriety date after answer " + keyName(answer));
    }
    const Field f = fieldOf(wait.where);
    int column = f.column;
    for (; column < f.column + f.length && cellAt(image, f.row, column) != kBlock; ++column) {
        const std::uint8_t c = cellAt(image, f.row, column);
        REQUIRE(accepted(c), std::string(whereName(wait.where)) + " holds " + keyName(c));
        wait.text += static_cast<char>(c);
    }
    REQUIRE(column < f.column + f.length, std::string("no block in the ") + whereName(wait.where));
    REQUIRE(image.record.input == (daywell::devices::InputPoint{f.row, column, true}),
            std::string("the input point is not on the block of the ") + whereName(wait.where));
    for (++column; column <= f.column + f.length; ++column) {
        REQUIRE(cellAt(image, f.row, column) == ' ',
                std::string(whereName(wait.where)) + " not blank after the block");
    }
    return wait;
}

// The calendar's answer for a sobriety text of the plain form "mm?dd?yyyy".
std::optional<long long> plainTotal(const std::string& text, const DateParts& today) {
    auto digits = [&text](std::size_t from, std::size_t count) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return std::nullopt;
            }
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const auto m = digits(0, 2);
    const auto d = digits(3, 2);
    const auto y = digits(6, 4);
    if (!m || !d || !y) {
        return std::nullopt;
    }
    const auto sober = realDate(*y, *m, *d);
    const auto now = realDate(today.year, today.month, today.day);
    if (!sober || !now) {
        return std::nullopt;
    }
    return (*now - *sober).count() + 1;
}

// ---------------------------------------------------------------------------
// The display.

// The in-memory display, which at every present takes again only the pixel
// rows the image marks as drawn. So that a row drawn but not marked cannot pass
// unseen, every kWholeEvery-th present also compares the display's copy with
// the whole image presented.
class VerifyingDisplay : public daywell::testing::MemoryDisplay {
  public:
    // The first present of an image takes all of it, so the comparison is made
    // at the kWholeEvery-th present and every kWholeEvery-th after it, and only
    // in the rows this present did not take (those it took are the image's).
    void present(const ScreenImage& image) override {
        MemoryDisplay::present(image);
        if (presented % kWholeEvery == 0) {
            for (int row = 0; row < kTextRows; ++row) {
                REQUIRE((last.changedRows >> row & 1) != 0 ||
                            sameWords(&last.pixels[row * kRowPixels],
                                      &image.pixels[row * kRowPixels], kRowPixels),
                        "a row drawn since the last present is not marked as changed");
            }
        }
    }

  private:
    static constexpr int kWholeEvery = 16;
};

// ---------------------------------------------------------------------------
// The checking keyboard.

class CheckingKeyboard : public daywell::devices::Keyboard {
  public:
    CheckingKeyboard(std::vector<int> keys, daywell::testing::MemoryDisplay& display,
                     daywell::testing::RecordingSpeaker& speaker,
                     daywell::testing::SettableClock& clock, bool clockRefuses)
        : keys_(std::move(keys)),
          display_(display),
          speaker_(speaker),
          clock_(clock),
          clockRefuses_(clockRefuses) {}

    int readKey() override {
        REQUIRE(!ended_, "readKey after the keyboard ended");
        REQUIRE(!leaving_, "readKey after a key that ends the program");
        REQUIRE(display_.presented > presentedAtLastRead_, "no picture presented before a wait");
        presentedAtLastRead_ = display_.presented;
        // The rows that can have changed: those whose pixels were presented
        // again since the last wait, and any whose cells differ from the last
        // wait's (the display takes the cells whole). At the first wait every
        // row is taken, and those as in a row that passed in an earlier input
        // are skipped.
        std::uint32_t rows = display_.rowsTaken;
        const bool first = !previous_;
        const daywell::devices::ScreenRecord::Cells& cells = display_.last.record.cells;
        const bool cellsAsBefore =
            first || sameWords(cellBytes(cells, 0), cellBytes(cellsAtLastWait_, 0),
                               kRowCellBytes * kTextRows);
        for (int row = 0; row < kTextRows && !cellsAsBefore; ++row) {
            if (!sameWords(cellBytes(cells, row * kTextColumns),
                           cellBytes(cellsAtLastWait_, row * kTextColumns), kRowCellBytes)) {
                rows |= std::uint32_t{1} << row;
            }
        }
        if (first) {
            rows = ScreenImage::kEveryRow;
        }
        const Wait now = observe(display_.last, rows, first ? passedRows() : nullptr, clock_.today,
                                 speaker_.beeps);
        cellsAtLastWait_ = display_.last.record.cells;
        display_.rowsTaken = 0;
        if (previous_) {
            checkStep(*previous_, previousKey_, now);
        }
        previous_ = now;
        if (next_ == keys_.size()) {
            ended_ = true;
            return kEndOfInput;
        }
        previousKey_ = keys_[next_++];
        leaving_ = now.where == Where::results && previousKey_ != kSpace;
        return previousKey_;
    }

    bool ended() const { return ended_; }
    bool leaving() const { return leaving_; }

  private:
    void checkStep(const Wait& before, int key, const Wait& now) {
        // What the step was, for a message: built only when a check fails.
        const auto step = [&] {
            return std::string(whereName(before.where)) + " \"" + before.text + "\" + key " +
                   keyName(key) + " -> " + whereName(now.where) + " \"" + now.text + "\"";
        };
        if (!(before.where == Where::todaysDate && fullAfter(before, key))) {
            REQUIRE(now.clock == before.clock, "the clock changed: " + step());
        }
        if (before.where == Where::results) {
            // Only SPACE gets here: a fresh title screen.
            REQUIRE(now.where == Where::answer && now.text.empty(), step());
            REQUIRE(now.beeps == before.beeps, "beep: " + step());
            return;
        }
        const Field f = fieldOf(before.where);
        std::string text = before.text;
        if (accepted(key)) {
            text += static_cast<char>(key);
        } else if (key == kBackspace && !text.empty()) {
            text.pop_back();
        }
        if (static_cast<int>(text.size()) < f.length) {
            REQUIRE(now.where == before.where && now.text == text, step());
            REQUIRE(now.beeps == before.beeps, "beep: " + step());
            return;
        }
        // The field is full.
        switch (before.where) {
            case Where::answer: {
                const Where expected = (key == 'y' || key == 'Y')   ? Where::sobriety
                                       : (key == 'n' || key == 'N') ? Where::todaysDate
                                                                    : Where::answer;
                REQUIRE(now.where == expected && now.text.empty(), step());
                REQUIRE(now.beeps == before.beeps, "beep: " + step());
                break;
            }
            case Where::todaysDate: {
                REQUIRE(now.where == Where::answer && now.text.empty(), step());
                const auto date = daywell::testing::expectedClockDate(text);
                if (date && !clockRefuses_) {
                    REQUIRE(now.clock == *date, "typed date not set: " + step());
                    REQUIRE(now.beeps == before.beeps, "beep: " + step());
                } else {
                    REQUIRE(now.clock == before.clock, "refused date changed the clock: " + step());
                    REQUIRE(now.beeps == before.beeps + 1, "no beep for a refused date: " + step());
                }
                break;
            }
            case Where::sobriety: {
                REQUIRE(now.beeps == before.beeps || now.beeps == before.beeps + 1,
                        "beeps: " + step());
                if (now.where == Where::results) {
                    REQUIRE(now.beeps == before.beeps, "beep before results: " + step());
                    const auto total = plainTotal(text, before.clock);
                    if (total) {
                        REQUIRE(now.total == *total, "total " + std::to_string(now.total) +
                                                         " but the calendar says " +
                                                         std::to_string(*total) + ": " + step());
                    }
                } else {
                    REQUIRE(now.where == Where::answer && now.text.empty(), step());
                    const auto total = plainTotal(text, before.clock);
                    if (total && *total >= 1 && text.substr(6, 2) >= "19") {
                        fail("a real date not after today sent back to the title: " + step());
                    }
                }
                break;
            }
            case Where::results:
                break;
        }
    }

    static bool fullAfter(const Wait& before, int key) {
        return accepted(key) &&
               static_cast<int>(before.text.size()) + 1 == fieldOf(before.where).length;
    }

    std::vector<int> keys_;
    std::size_t next_ = 0;
    daywell::testing::MemoryDisplay& display_;
    daywell::testing::RecordingSpeaker& speaker_;
    daywell::testing::SettableClock& clock_;
    bool clockRefuses_;
    std::optional<Wait> previous_;
    // Rows that passed, taken row by row as rows pass at the first wait of an
    // input. Whether a row passes depends on its pixels and cells alone, so
    // what passed in one run stands for the next: this is kept from input to
    // input. At first it matches no screen (no cell is 0 on one), so every row
    // is checked.
    static ScreenImage* passedRows() {
        static ScreenImage* const passed = [] {
            auto* none = new ScreenImage;
            none->record.cells.fill(CellRecord{0, 0, 0, 0});
            return none;
        }();
        return passed;
    }
    daywell::devices::ScreenRecord::Cells cellsAtLastWait_{};
    int previousKey_ = 0;
    int presentedAtLastRead_ = 0;
    bool ended_ = false;
    bool leaving_ = false;
};

std::vector<int> decodeKeys(const std::uint8_t* data, std::size_t size) {
    std::vector<int> keys;
    for (std::size_t i = 0; i < size && keys.size() < kMaxKeys; ++i) {
        if (data[i] < kRawKey) {
            keys.push_back(static_cast<unsigned char>(kKeyTable[data[i] % kKeyTable.size()]));
        } else if (i + 1 < size) {
            keys.push_back(data[++i]);
        }
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    constexpr int kDays =
        (sys_days{2099y / December / 31} - sys_days{1980y / January / 1}).count() + 1;
    const DateParts today = dateOfDay((data[0] | (data[1] << 8)) % kDays);
    const bool clockRefuses = (data[2] & 1) != 0;
    const bool displayRefuses = (data[2] & 2) != 0;

    VerifyingDisplay display;
    display.refuseMode = displayRefuses;
    daywell::testing::RecordingSpeaker speaker;
    daywell::testing::SettableClock clock(today);
    clock.refuseAll = clockRefuses;
    CheckingKeyboard keyboard(decodeKeys(data + 3, size - 3), display, speaker, clock,
                              clockRefuses);
    const daywell::devices::Devices devices{display, keyboard, speaker, clock};

    const daywell::program::ProgramEnd end = daywell::program::runProgram(devices);

    using daywell::program::EndReason;
    if (displayRefuses) {
        REQUIRE(end.reason == EndReason::displayFailed, "refused mode not reported");
        REQUIRE(display.presented == 0 && clock.written.empty() && speaker.beeps == 0,
                "something happened without a display");
        return 0;
    }
    REQUIRE(end.reason == (keyboard.ended() ? EndReason::keyboardEnded : EndReason::userLeft),
            "the end's reason does not match how the keys ended");
    REQUIRE(keyboard.ended() || keyboard.leaving(), "the program ended without being asked to");
    REQUIRE(display.modeTaken == 1 && display.givenBack == 1 && !display.inMode,
            "display not given back exactly once");
    REQUIRE(clock.today == today,
            "the clock ends at " + dateText(clock.today) + ", it started at " + dateText(today));
    for (const DateParts& written : clock.written) {
        REQUIRE(written.year >= 1980 && written.year <= 2099 &&
                    realDate(written.year, written.month, written.day).has_value(),
                "the clock was given " + dateText(written));
    }
    return 0;
}

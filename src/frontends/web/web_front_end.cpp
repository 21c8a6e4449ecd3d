#include "frontends/web/web_front_end.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "screens/fields.hpp"

// What the page gives the module (daywell.js, the "env" imports).
extern "C" {
// Puts 640 x 480 pixels on the canvas: red, green, blue and alpha bytes, row
// by row, as the canvas's ImageData holds them.
__attribute__((import_module("env"), import_name("daywell_present"))) void daywellPresent(
    const std::uint8_t* rgba);
// Adds the lines a present writes (UTF-8, each ending in a line feed; no byte
// when nothing changed) to the page's log, in the place of the lines there
// when `newScreen` is 1 (the run's first picture, or a screen cleared for a
// new one); names the typing field by what is asked now (UTF-8; no byte when
// the program waits nowhere); and `dateAsked` is 1 while the program waits in
// a field that takes a date, 0 elsewhere.
__attribute__((import_module("env"), import_name("daywell_speak"))) void daywellSpeak(
    const char* lines, std::size_t linesLength, int newScreen, const char* question,
    std::size_t questionLength, int dateAsked);
// The next keystroke's code; waits for one when none has come.
__attribute__((import_module("env"), import_name("daywell_read_key"))) int daywellReadKey();
// Sounds the tone and returns when the pause is over.
__attribute__((import_module("env"), import_name("daywell_beep"))) void daywellBeep();
// The browser's local date as year * 10000 + month * 100 + day.
__attribute__((import_module("env"), import_name("daywell_today"))) int daywellToday();
// The sobriety date of the results screen shown, as year * 10000 + month * 100
// + day; 0 while another screen is shown.
__attribute__((import_module("env"), import_name("daywell_show_date"))) void daywellShowDate(
    int date);
}

namespace daywell::frontends::web {

namespace {

// The picture as the canvas takes it, one word a pixel: in WebAssembly's
// little-endian memory the bytes of 0xAABBGGRR are red, green, blue, alpha.
// Made here rather than in the page's script, where the first frames would run
// before the script's loop is compiled. Kept apart from the stack, which holds
// the program's own screen image.
std::array<std::uint32_t, devices::kScreenWidth * devices::kScreenHeight> canvasPixels;

std::uint32_t canvasWord(const devices::Rgb& colour) {
    return 0xFF000000U | static_cast<std::uint32_t>(colour.blue) << 16U |
           static_cast<std::uint32_t>(colour.green) << 8U | colour.red;
}

// The one source of the browser's date, which every WebClock reads.
BrowserToday browserToday;

// What the program asks for at the input point of a screen that reads
// `reading`: a prompt's row; for a field, the text just above it, its rows at
// most one blank row apart, read top to bottom and joined by a space (the
// sobriety field's two lines). Empty when the program waits nowhere.
std::string questionAsked(const ScreenReading& reading, const devices::InputPoint& input) {
    if (!input.waiting()) {
        return {};
    }
    if (!input.field) {
        return reading.rows[input.row - 1].text;
    }
    std::string question;
    int blanks = 0;
    for (int row = input.row - 1; row >= 1 && blanks < 2; --row) {
        const std::string& text = reading.rows[row - 1].text;
        if (text.empty()) {
            blanks += question.empty() ? 0 : 1;
        } else {
            question = question.empty() ? text : text + " " + question;
            blanks = 0;
        }
    }
    return question;
}

// Whether the program waits in one of the fields that take a date (today's
// and the sobriety date), rather than for a key or the one-character answer.
bool dateAsked(const devices::InputPoint& input) {
    const auto inside = [&input](const screens::InputField& field) {
        return input.row == field.row && input.column >= field.column &&
               input.column < field.column + field.length;
    };
    return input.waiting() && input.field &&
           (inside(screens::kTodaysDateField) || inside(screens::kSobrietyField));
}

}  // namespace

int pageDate(const calendar::DateParts& date) {
    return date.year * 10000 + date.month * 100 + date.day;
}

calendar::DateParts fromPageDate(int date) {
    return calendar::DateParts{date / 10000, date / 100 % 100, date % 100};
}

void WebDisplay::present(const devices::ScreenImage& image) {
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t index = 0; index < colours.size(); ++index) {
        colours[index] = canvasWord(image.palette[index]);
    }
    for (std::size_t at = 0; at < canvasPixels.size(); ++at) {
        canvasPixels[at] = colours[image.pixels[at] & 0x0FU];
    }
    daywellPresent(reinterpret_cast<const std::uint8_t*>(canvasPixels.data()));

    // The browser speaks UTF-8.
    ScreenReading reading = readScreen(image.record, true);
    const std::string lines = changedLines(shown_ ? &*shown_ : nullptr, reading);
    const std::string question = questionAsked(reading, image.record.input);
    const bool newScreen = !shown_ || screenCleared(*shown_, reading);
    shown_ = std::move(reading);
    daywellSpeak(lines.data(), lines.size(), newScreen ? 1 : 0, question.data(), question.size(),
                 dateAsked(image.record.input) ? 1 : 0);
    daywellShowDate(image.record.sobrietyDate ? pageDate(*image.record.sobrietyDate) : 0);
}

int WebKeyboard::readKey() {
    return daywellReadKey();
}

void WebSpeaker::beep() {
    daywellBeep();
}

calendar::DateParts BrowserToday::today() {
    const int today = daywellToday();
    return calendar::DateParts{today / 10000, today / 100 % 100, today % 100};
}

WebClock::WebClock() : OffsetClock(browserToday) {}

}  // namespace daywell::frontends::web

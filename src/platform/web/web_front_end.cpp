#include "platform/web/web_front_end.hpp"

#include <chrono>
#include <cstdint>

// What the page gives the module (daywell.js, the "env" imports).
extern "C" {
// Puts 640 x 480 palette indices on the canvas, in the 16 colours of `palette`
// (red, green and blue bytes each).
__attribute__((import_module("env"), import_name("daywell_present"))) void daywellPresent(
    const std::uint8_t* pixels, const std::uint8_t* palette);
// The next keystroke's code; waits for one when none has come.
__attribute__((import_module("env"), import_name("daywell_read_key"))) int daywellReadKey();
// Sounds the tone and returns when the pause is over.
__attribute__((import_module("env"), import_name("daywell_beep"))) void daywellBeep();
// The browser's local date as year * 10000 + month * 100 + day.
__attribute__((import_module("env"), import_name("daywell_today"))) int daywellToday();
}

namespace daywell::platform::web {

namespace {

static_assert(sizeof(devices::Palette) == 16 * 3, "the palette goes to the page as 48 bytes");

std::chrono::sys_days browserToday() {
    const int today = daywellToday();
    return std::chrono::year_month_day{std::chrono::year{today / 10000},
                                       std::chrono::month{static_cast<unsigned>(today / 100 % 100)},
                                       std::chrono::day{static_cast<unsigned>(today % 100)}};
}

std::chrono::sys_days daysOf(const calendar::DateParts& date) {
    return std::chrono::year_month_day{std::chrono::year{date.year},
                                       std::chrono::month{static_cast<unsigned>(date.month)},
                                       std::chrono::day{static_cast<unsigned>(date.day)}};
}

}  // namespace

void WebDisplay::present(const devices::ScreenImage& image) {
    daywellPresent(image.pixels.data(), reinterpret_cast<const std::uint8_t*>(image.palette.data()));
}

int WebKeyboard::readKey() {
    return daywellReadKey();
}

void WebSpeaker::beep() {
    daywellBeep();
}

calendar::DateParts WebClock::readDate() {
    const std::chrono::year_month_day date{browserToday() + std::chrono::days{offsetDays_}};
    return calendar::DateParts{static_cast<int>(date.year()), static_cast<int>(unsigned{date.month()}),
                               static_cast<int>(unsigned{date.day()})};
}

bool WebClock::setDate(const calendar::DateParts& date) {
    offsetDays_ = static_cast<int>((daysOf(date) - browserToday()).count());
    return true;
}

}  // namespace daywell::platform::web

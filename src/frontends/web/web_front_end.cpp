#include "frontends/web/web_front_end.hpp"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

// What the page gives the module (daywell.js, the "env" imports).
extern "C" {
// Puts 640 x 480 pixels on the canvas: red, green, blue and alpha bytes, row
// by row, as the canvas's ImageData holds them.
__attribute__((import_module("env"), import_name("daywell_present"))) void daywellPresent(
    const std::uint8_t* rgba);
// The next keystroke's code; waits for one when none has come.
__attribute__((import_module("env"), import_name("daywell_read_key"))) int daywellReadKey();
// Sounds the tone and returns when the pause is over.
__attribute__((import_module("env"), import_name("daywell_beep"))) void daywellBeep();
// The browser's local date as year * 10000 + month * 100 + day.
__attribute__((import_module("env"), import_name("daywell_today"))) int daywellToday();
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
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t index = 0; index < colours.size(); ++index) {
        colours[index] = canvasWord(image.palette[index]);
    }
    for (std::size_t at = 0; at < canvasPixels.size(); ++at) {
        canvasPixels[at] = colours[image.pixels[at] & 0x0FU];
    }
    daywellPresent(reinterpret_cast<const std::uint8_t*>(canvasPixels.data()));
}

int WebKeyboard::readKey() {
    return daywellReadKey();
}

void WebSpeaker::beep() {
    daywellBeep();
}

calendar::DateParts WebClock::readDate() {
    const std::chrono::year_month_day date{browserToday() + std::chrono::days{offsetDays_}};
    return calendar::DateParts{static_cast<int>(date.year()),
                               static_cast<int>(unsigned{date.month()}),
                               static_cast<int>(unsigned{date.day()})};
}

bool WebClock::setDate(const calendar::DateParts& date) {
    offsetDays_ = static_cast<int>((daysOf(date) - browserToday()).count());
    return true;
}

}  // namespace daywell::frontends::web

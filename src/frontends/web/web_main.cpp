// The program in the browser: the module's entry points, which the page
// (src/frontends/web/daywell.js) calls. One call of runProgram is one run of
// Daywell, from the title screen (or the results for the date the page
// remembers) to the key that ends it; the page calls it again to start anew.
#include <cstdint>

#include "calendar/dates.hpp"
#include "frontends/web/web_front_end.hpp"
#include "program/driver.hpp"

namespace {

// Where asyncify keeps the program's unwound call stack while the page waits
// for a key or the beep's pause: the two-word header the page writes, then the
// stack. The driver's calls are shallow; 64 KiB holds them many times over.
constexpr std::uint32_t kUnwindSize = 64 * 1024;
alignas(16) std::uint8_t unwindSpace[kUnwindSize];

}  // namespace

// One run, starting at the results for `remembered` (year * 10000 + month *
// 100 + day, a date isRememberable takes), or at the title screen for 0. How
// the run ended: 0 the key that ends it on the results screen, 1 the keyboard
// ended, 2 the display could not show the picture.
extern "C" __attribute__((export_name("runProgram"))) int runProgram(int remembered) {
    daywell::frontends::web::WebFrontEnd frontEnd;
    daywell::frontends::web::WebClock clock;
    const daywell::devices::Devices devices{frontEnd.display(), frontEnd.keyboard(),
                                            frontEnd.speaker(), clock};
    daywell::program::ProgramStart start;
    if (remembered != 0) {
        start.sobrietyDate = daywell::frontends::web::fromPageDate(remembered);
    }
    return static_cast<int>(daywell::program::runProgram(devices, start).reason);
}

// Whether the page may keep `date` (year * 10000 + month * 100 + day) and open
// at its results: a real date from the program's first year on, as a results
// screen's sobriety date is. Whether it lies after today is the run's to say.
extern "C" __attribute__((export_name("isRememberable"))) int isRememberable(int date) {
    const daywell::calendar::DateParts parts = daywell::frontends::web::fromPageDate(date);
    const bool kept =
        daywell::calendar::isRealDate(parts) && parts.year >= daywell::calendar::kFirstYear;
    return kept ? 1 : 0;
}

extern "C" __attribute__((export_name("unwindSpace"))) std::uint8_t* unwindSpaceStart() {
    return unwindSpace;
}

extern "C" __attribute__((export_name("unwindSpaceSize"))) std::uint32_t unwindSpaceSize() {
    return kUnwindSize;
}

// The program in the browser: the module's entry points, which the page
// (src/frontends/web/daywell.js) calls. One call of runProgram is one run of
// Daywell, from the title screen to the key that ends it; the page calls it
// again to start anew.
#include <cstdint>

#include "frontends/web/web_front_end.hpp"
#include "program/driver.hpp"

namespace {

// Where asyncify keeps the program's unwound call stack while the page waits
// for a key or the beep's pause: the two-word header the page writes, then the
// stack. The driver's calls are shallow; 64 KiB holds them many times over.
constexpr std::uint32_t kUnwindSize = 64 * 1024;
alignas(16) std::uint8_t unwindSpace[kUnwindSize];

}  // namespace

// How the run ended: 0 the key that ends it on the results screen, 1 the
// keyboard ended, 2 the display could not show the picture.
extern "C" __attribute__((export_name("runProgram"))) int runProgram() {
    daywell::frontends::web::WebFrontEnd frontEnd;
    daywell::frontends::web::WebClock clock;
    const daywell::devices::Devices devices{frontEnd.display(), frontEnd.keyboard(),
                                            frontEnd.speaker(), clock};
    return static_cast<int>(daywell::program::runProgram(devices).reason);
}

extern "C" __attribute__((export_name("unwindSpace"))) std::uint8_t* unwindSpaceStart() {
    return unwindSpace;
}

extern "C" __attribute__((export_name("unwindSpaceSize"))) std::uint32_t unwindSpaceSize() {
    return kUnwindSize;
}

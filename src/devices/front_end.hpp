// A front end: what presents Daywell on one kind of machine (the terminal, a
// window, a test's memory). It gives the display, keyboard and speaker of the
// seam; the clock is chosen apart from it.
//
// A graphical front end is built as a module, loaded only when it is wanted, so
// that starting the program never loads its libraries. A module has one entry
// point, a C function named kOpenWindowEntryPoint of type OpenFrontEndFunction:
//
//   extern "C" daywell::devices::FrontEnd* daywell_open_window(
//       const daywell::devices::FrontEndContext* context, char* reason,
//       std::size_t reasonSize);
//
// It returns the opened front end, which the caller deletes when done (its
// virtual destructor runs in the module), or nullptr with the reason written
// into `reason` as a NUL-terminated line (cut to reasonSize). The module must
// stay loaded for as long as the front end lives.
#pragma once

#include <cstddef>

#include "devices/devices.hpp"

namespace daywell::devices {

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    virtual Display& display() = 0;
    virtual Keyboard& keyboard() = 0;
    virtual Speaker& speaker() = 0;
};

// What the program hands a front end that it opens.
struct FrontEndContext {
    // A descriptor that becomes readable (and stays so) once a terminating
    // signal has arrived: a waiting readKey or beep must then return. -1 when
    // the program does not watch for signals.
    int terminationFd = -1;
};

using OpenFrontEndFunction = FrontEnd* (*)(const FrontEndContext* context, char* reason,
                                           std::size_t reasonSize);

inline constexpr const char* kOpenWindowEntryPoint = "daywell_open_window";

}  // namespace daywell::devices

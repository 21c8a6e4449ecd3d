// A front end: what presents Daywell on one kind of machine (the terminal, a
// window, a test's memory). It gives the display, keyboard and speaker of the
// seam; the clock is chosen apart from it.
//
// The terminal and the window are each built as a module, loaded only when
// that front end is wanted, so that starting the program never loads their
// libraries (curses', SDL's). A module has one entry point, a C function of
// type OpenFrontEndFunction named kOpenTerminalEntryPoint or
// kOpenWindowEntryPoint:
//
//   extern "C" daywell::frontends::FrontEnd* daywell_open_terminal(
//       const daywell::frontends::FrontEndContext* context, char* reason,
//       std::size_t reasonSize);
//   extern "C" daywell::frontends::FrontEnd* daywell_open_window(...the same...);
//
// It returns the opened front end, which the caller deletes when done (its
// virtual destructor runs in the module), or nullptr with the reason written
// into `reason` as a NUL-terminated line (cut to reasonSize; services::writeReason). The
// module must stay loaded for as long as the front end lives.
//
// Nothing else crosses between the program and a module, and no exception
// does (FrontEnd::failure, frontends/guarded_front_end.hpp): every module
// carries its own copy of the C++ runtime (cmake/Modules.cmake), and has its
// own copy of every library of the project that it links, with that
// library's state. So a module never asks the program's services/signals for
// anything: it is handed what it needs in the context, and keeps the rest
// itself (in the terminal, curses follows the window's size).
#pragma once

#include <cstddef>

#include "devices/devices.hpp"

namespace daywell::frontends {

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    virtual devices::Display& display() = 0;
    virtual devices::Keyboard& keyboard() = 0;
    virtual devices::Speaker& speaker() = 0;
    // Why the front end stopped working during the run, or nullptr while it
    // works. A front end in a module keeps its exceptions on its own side:
    // after a failure it gives the display back, its readKey gives
    // kEndOfInput, so that the program ends in its orderly way, and the
    // reason is here for the program to report.
    virtual const char* failure() const { return nullptr; }
};

// A front end that is itself its display, keyboard and speaker, as every
// front end of the program is.
class SelfContainedFrontEnd : public FrontEnd,
                              public devices::Display,
                              public devices::Keyboard,
                              public devices::Speaker {
  public:
    devices::Display& display() final { return *this; }
    devices::Keyboard& keyboard() final { return *this; }
    devices::Speaker& speaker() final { return *this; }
};

// What the program hands a front end that it opens.
struct FrontEndContext {
    // A descriptor that becomes readable (and stays so) once a terminating
    // signal has arrived: a waiting readKey or beep must then return. -1 when
    // the program does not watch for signals. A front end only polls it, never
    // reads it, so that it stays readable for every wait after.
    int terminationFd = -1;
};

using OpenFrontEndFunction = FrontEnd* (*)(const FrontEndContext* context, char* reason,
                                           std::size_t reasonSize);

inline constexpr const char* kOpenTerminalEntryPoint = "daywell_open_terminal";
inline constexpr const char* kOpenWindowEntryPoint = "daywell_open_window";

}  // namespace daywell::frontends

#include "frontends/window/window_workarounds.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "devices/devices.hpp"

namespace daywell::frontends::window {

namespace {

// Set by the X error handlers below, which run inside SDL's calls on the
// program's thread, and by followSystemEvent.
std::atomic<bool> lostWindow{false};
std::atomic<bool> lostConnection{false};

// The X window of the window made, whose destruction followSystemEvent looks
// for, and its connection; 0 and nullptr off X11.
::Window x11Window = 0;
::Display* x11Display = nullptr;
// Xlib's XGetWindowAttributes, for the window's real size (fitToOutput).
using GetWindowAttributes = Status (*)(::Display*, ::Window, XWindowAttributes*);
GetWindowAttributes getWindowAttributes = nullptr;
// The X window's size as its last ConfigureNotify gave it; 0 before one.
int configuredWidth = 0;
int configuredHeight = 0;

bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// Fault: while SDL waits for events it wakes itself, for every event it
// queues, by sending a message to the window over a second X connection. When
// the window is destroyed just then (the last key, a closed window), the
// server can take that message after the window is gone; the error is read
// when SDL closes the connection, and Xlib's default answer is to end the
// process with status 1. Such a late message is harmless, so this error alone
// is let pass; every other error goes to the handler that was in place.
//
// The handler is put in place before SDL starts: SDL keeps the handler it
// finds, chains to it, and sets it back when it quits, which is when the late
// error arrives.
//
// Fault: a window destroyed by another client gives errors about it (a window
// or a drawable that no longer exists) on the next request that names it, and
// SDL would pass them to Xlib's default handler, which ends the process. The
// window is lost instead, and the run ends in its orderly way.
//
// Fault: a lost connection (the server gone, or the client killed by another)
// goes to Xlib's I/O error handler, after which Xlib ends the process with
// status 1 unless an exit handler of the connection's returns: then Xlib marks
// the connection dead and makes every later request on it return at once.
// Here the handler notes the loss, and the run ends in its orderly way.
XErrorHandler previousErrorHandler = nullptr;

using IOErrorExitHandler = void (*)(::Display*, void*);
using SetIOErrorExitHandler = void (*)(::Display*, IOErrorExitHandler, void*);
SetIOErrorExitHandler setIOErrorExitHandler = nullptr;

int onXError(::Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        return 0;
    }
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        lostWindow = true;
        return 0;
    }
    return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

void onXConnectionLostExit(::Display*, void*) {
    lostConnection = true;
}

int onXConnectionLost(::Display* display) {
    lostConnection = true;
    if (setIOErrorExitHandler != nullptr) {
        setIOErrorExitHandler(display, onXConnectionLostExit, nullptr);
    }
    return 0;
}

// Fault: Xlib waits for the server's replies (SDL's XSync after each frame
// drawn, its closing of the window) in a poll() on the X connection alone, for
// ever should the server no longer answer (a server stopped, or one across a
// network that has gone), and the program's terminating signals only make its
// pipe readable: one of them would then never end the program. While the
// window is open each of them first shuts the X connection down, which ends
// such a wait at once as a lost connection, and then goes on to the program's
// handler. They are the signals the program handles as it handles SIGTERM.
volatile std::sig_atomic_t connectionToShut = -1;
std::array<struct sigaction, NSIG> programActions{};
std::array<bool, NSIG> wrappedSignals{};

void* handlerOf(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) != 0 ? reinterpret_cast<void*>(action.sa_sigaction)
                                               : reinterpret_cast<void*>(action.sa_handler);
}

void shutConnection(int signal, siginfo_t* info, void* context) {
    const int saved = errno;
    if (connectionToShut >= 0) {
        shutdown(connectionToShut, SHUT_RDWR);
    }
    errno = saved;
    const struct sigaction& program = programActions[static_cast<std::size_t>(signal)];
    if ((program.sa_flags & SA_SIGINFO) != 0) {
        program.sa_sigaction(signal, info, context);
    } else if (program.sa_handler != SIG_DFL && program.sa_handler != SIG_IGN) {
        program.sa_handler(signal);
    }
}

void shutConnectionOnTermination(int fd) {
    connectionToShut = fd;
    struct sigaction terminate {};
    if (sigaction(SIGTERM, nullptr, &terminate) != 0 || wrappedSignals[SIGTERM] ||
        terminate.sa_handler == SIG_DFL || terminate.sa_handler == SIG_IGN) {
        return;
    }
    for (int signal = 1; signal < NSIG; ++signal) {
        const auto at = static_cast<std::size_t>(signal);
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 ||
            handlerOf(current) != handlerOf(terminate)) {
            continue;
        }
        programActions[at] = current;
        struct sigaction wrapped = current;
        wrapped.sa_flags = current.sa_flags | SA_SIGINFO;
        wrapped.sa_sigaction = shutConnection;
        wrappedSignals[at] = sigaction(signal, &wrapped, nullptr) == 0;
    }
}

void installXErrorHandlers() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // The library SDL's X11 driver uses; daywell does not link it, and it stays
    // loaded for as long as the handlers may be called.
    void* const x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr) {
        return;
    }
    using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
    using SetIOErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
    const auto setErrorHandler = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler"));
    const auto setIOErrorHandler =
        reinterpret_cast<SetIOErrorHandler>(dlsym(x11, "XSetIOErrorHandler"));
    setIOErrorExitHandler =
        reinterpret_cast<SetIOErrorExitHandler>(dlsym(x11, "XSetIOErrorExitHandler"));
    if (setErrorHandler != nullptr) {
        previousErrorHandler = setErrorHandler(onXError);
    }
    // Without exit handlers (an Xlib before 1.7) a lost connection still ends
    // the process in Xlib.
    if (setIOErrorHandler != nullptr && setIOErrorExitHandler != nullptr) {
        setIOErrorHandler(onXConnectionLost);
    }
}

// Fault: on every key release SDL looks through the whole of Xlib's queue, and
// reads all that the server has sent on into it, for a press of the same key
// that would make the release part of a held key's repeat. With keys typed
// ahead the queue holds thousands, and each key costs more than the last.
// Daywell asks nothing of a release but that of a modifier, which SDL keeps
// for the keys after it, and that of the full-screen keys (F11, Enter with
// Alt), which switch once while held: every other release is dropped as Xlib
// reads it, before it is queued. SDL then takes the next press of that key
// for a repeat, which the window does not ask about.
using WireToEvent = Bool (*)(::Display*, XEvent*, xEvent*);
WireToEvent previousKeyRelease = nullptr;
// By key code: whether its release is kept.
std::array<bool, 256> releaseKept{};
// Xlib's, for the keys' symbols.
using DisplayKeycodes = int (*)(::Display*, int*, int*);
using KeycodeToKeysym = KeySym (*)(::Display*, KeyCode, int, int);
DisplayKeycodes displayKeycodes = nullptr;
KeycodeToKeysym keycodeToKeysym = nullptr;

Bool keepKeyRelease(::Display* display, XEvent* event, xEvent* wire) {
    if (previousKeyRelease == nullptr || previousKeyRelease(display, event, wire) == False) {
        return False;
    }
    return releaseKept[event->xkey.keycode & 0xff] ? True : False;
}

// The keys whose release is kept, as the keyboard's map has them now: any
// with a modifier or a full-screen key on any of its groups and levels.
void findKeptReleases(::Display* display) {
    int first = 0;
    int last = 0;
    if (displayKeycodes == nullptr || keycodeToKeysym == nullptr ||
        displayKeycodes(display, &first, &last) == 0) {
        releaseKept.fill(true);
        return;
    }
    releaseKept.fill(false);
    for (int code = std::max(first, 0); code <= std::min(last, 255); ++code) {
        for (int group = 0; group < 4; ++group) {
            for (int level = 0; level < 4; ++level) {
                const KeySym symbol =
                    keycodeToKeysym(display, static_cast<KeyCode>(code), group, level);
                if (IsModifierKey(symbol) || symbol == XK_F11 || symbol == XK_Return ||
                    symbol == XK_KP_Enter || symbol == XK_ISO_Enter || symbol == XK_Scroll_Lock) {
                    releaseKept[code] = true;
                }
            }
        }
    }
}

void dropKeyReleases(void* x11, ::Display* display) {
    using SetWireToEvent = WireToEvent (*)(::Display*, int, WireToEvent);
    const auto setWireToEvent = reinterpret_cast<SetWireToEvent>(dlsym(x11, "XESetWireToEvent"));
    displayKeycodes = reinterpret_cast<DisplayKeycodes>(dlsym(x11, "XDisplayKeycodes"));
    keycodeToKeysym = reinterpret_cast<KeycodeToKeysym>(dlsym(x11, "XkbKeycodeToKeysym"));
    if (setWireToEvent == nullptr || displayKeycodes == nullptr || keycodeToKeysym == nullptr) {
        return;
    }
    findKeptReleases(display);
    previousKeyRelease = setWireToEvent(display, KeyRelease, keepKeyRelease);
}

// Fault: ALSA writes its own lines on standard error when it finds no sound
// card (SDL tries it for sound), though the window says in its own line that
// the beep is silent. Its messages go to a handler that says nothing; the
// library stays loaded so that the handler stays in place, and SDL loads the
// same library.
void ignoreSoundLibraryMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void prepareVideo() {
    // Fault: SDL catches SIGINT and SIGTERM itself and turns them into a quit
    // event, taking them from the program's own handlers, which end it in
    // order (the correction undone, exit status 128 + the signal).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Fault: SDL keeps the screen saver off while a window is open; Daywell
    // may wait for a key for hours, and the screen blanks as it would without
    // it.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    const bool x11Named = named("DISPLAY");
    const bool waylandNamed = named("WAYLAND_DISPLAY");
    if (x11Named) {
        installXErrorHandlers();
    }
    // Fault: SDL would otherwise go on from the display the environment names
    // to the others, and their libraries write their own lines about displays
    // nobody asked for. Only the named one is tried. (SDL_VIDEODRIVER, set,
    // still decides.)
    if (x11Named && !waylandNamed) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
}

void videoStarted(std::string_view driver) {
    if (driver == "x11") {
        // Fault: SDL would load a graphics library just to find out whether
        // it shows the picture faster, which slows the window's start; X11
        // takes the picture as plain pixels. (Other drivers show pixels only
        // through one.)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
}

void windowMade(SDL_Window* window) {
    x11Window = 0;
    x11Display = nullptr;
    configuredWidth = configuredHeight = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        // The connection the window was made on: its exit handler is in place
        // before any loss.
        if (setIOErrorExitHandler != nullptr) {
            setIOErrorExitHandler(info.info.x11.display, onXConnectionLostExit, nullptr);
        }
        // Fault: SDL does not report the window's destruction by another
        // client. X's own events tell of it.
        x11Window = info.info.x11.window;
        x11Display = info.info.x11.display;
        shutConnectionOnTermination(ConnectionNumber(x11Display));
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        // The library SDL's X11 driver has loaded already.
        if (void* const x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL); x11 != nullptr) {
            getWindowAttributes =
                reinterpret_cast<GetWindowAttributes>(dlsym(x11, "XGetWindowAttributes"));
            if (previousKeyRelease == nullptr) {
                dropKeyReleases(x11, x11Display);
            }
        }
    }
    // The new window starts with nothing lost.
    lostWindow = false;
    lostConnection = false;
}

int x11ConnectionFd() {
    // Fault: SDL's own wait for events turns for ever once the X connection is
    // lost. On X11 the window waits in poll() on the connection itself, which
    // a loss wakes too.
    return x11Display != nullptr ? ConnectionNumber(x11Display) : -1;
}

bool followSystemEvent(const SDL_Event& event) {
    const SDL_SysWMmsg* message = event.syswm.msg;
    if (x11Window == 0 || message == nullptr || message->subsystem != SDL_SYSWM_X11) {
        return false;
    }
    const XEvent& x11Event = message->msg.x11.event;
    if (x11Event.type == DestroyNotify && x11Event.xdestroywindow.window == x11Window) {
        lostWindow = true;
    }
    // A new keyboard map may put the modifiers on other keys.
    if (x11Event.type == MappingNotify && previousKeyRelease != nullptr) {
        findKeptReleases(x11Display);
    }
    // Fault: SDL tells of a new size only when it differs from the one it
    // took the window to have; after a switch to full screen it takes the
    // window to have the screen's size before the window manager has given
    // it. X's own event tells when the window really has it.
    if (x11Event.type != ConfigureNotify || x11Event.xconfigure.window != x11Window ||
        (x11Event.xconfigure.width == configuredWidth &&
         x11Event.xconfigure.height == configuredHeight)) {
        return false;
    }
    configuredWidth = x11Event.xconfigure.width;
    configuredHeight = x11Event.xconfigure.height;
    return true;
}

void fitToOutput(SDL_Window* window, int& width, int& height) {
    // Fault: SDL takes a switch to full screen as done as soon as it has asked
    // for it, and gives the window a surface of the whole screen's size. With
    // no window manager to grant it the X window keeps its size, and a picture
    // placed for SDL's size would be cut to its top left quarter. Where the
    // X window's own size is smaller it counts (and where it is larger, while
    // a window manager has yet to shrink it on leaving full screen, SDL's
    // surface is all there is to draw on).
    XWindowAttributes attributes = {};
    if (window != nullptr && x11Window != 0 && getWindowAttributes != nullptr && !lostConnection &&
        getWindowAttributes(x11Display, x11Window, &attributes) != 0 && attributes.width > 0 &&
        attributes.height > 0) {
        width = std::min(width, attributes.width);
        height = std::min(height, attributes.height);
    }
}

void keepMinimumSize(SDL_Window* window, int width, int height) {
    // Fault: SDL's minimum size is a wish told to the window manager; without
    // one (a bare X server) nothing holds the window to it, and the picture
    // would be cut off.
    if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0 ||
        (width >= devices::kScreenWidth && height >= devices::kScreenHeight)) {
        return;
    }
    SDL_SetWindowSize(window, std::max(width, devices::kScreenWidth),
                      std::max(height, devices::kScreenHeight));
}

void prepareSound() {
    void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) {
        return;
    }
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    const auto setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) {
        setHandler(ignoreSoundLibraryMessage);
    }
}

void windowGone() {
    for (int signal = 1; signal < NSIG; ++signal) {
        const auto at = static_cast<std::size_t>(signal);
        if (wrappedSignals[at]) {
            sigaction(signal, &programActions[at], nullptr);
            wrappedSignals[at] = false;
        }
    }
    connectionToShut = -1;
}

bool windowLost() {
    return lostWindow;
}

bool connectionLost() {
    return lostConnection;
}

}  // namespace daywell::frontends::window

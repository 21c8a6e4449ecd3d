// The window's work-arounds, in one place: what the window front end does only
// because SDL, Xlib or ALSA would otherwise do something wrong by the user (a
// stray line on standard error, a process ended from inside a library, a
// window that goes unnoticed, a picture cut off). Each is called at its moment
// by window_front_end.cpp, and window_workarounds.cpp says, beside each, the
// fault it answers.
#pragma once

#include <SDL.h>

#include <string_view>

namespace daywell::frontends::window {

// Before SDL starts its video: SDL's hints, and Xlib's error handlers where the
// environment names an X11 display.
void prepareVideo();

// Once SDL's video has started, on `driver` ("x11", "wayland", ...).
void videoStarted(std::string_view driver);

// Once the window is made: its X connection is watched for a loss, and shut
// down by any terminating signal, its X events for its destruction
// (followSystemEvent), and the releases of keys that Daywell asks nothing
// about are dropped as Xlib reads them.
void windowMade(SDL_Window* window);

// Once SDL has quit: the terminating signals go to the program's handler alone
// again.
void windowGone();

// The descriptor of the X connection of the window windowMade was told of,
// for the window to wait on in poll(); -1 off X11.
int x11ConnectionFd();

// An SDL_SYSWMEVENT the window took: notes the window's destruction by another
// client. True when it tells that the window's size changed, so that the
// picture is drawn again for its new size.
bool followSystemEvent(const SDL_Event& event);

// `width` x `height`, the size of the window's surface, made the size the
// window really has on the screen where that is smaller: the picture is placed
// for it.
void fitToOutput(SDL_Window* window, int& width, int& height);

// The window was resized to `width` x `height`: one smaller than the picture
// is made as large as it again, as no window manager may be there to stop it.
void keepMinimumSize(SDL_Window* window, int width, int height);

// Before SDL's sound first starts.
void prepareSound();

// What ended the window from outside the program, as the handlers above noted
// it since windowMade: another client destroyed it, or the connection to the X
// server was lost (SDL must then not be asked to close anything on it).
bool windowLost();
bool connectionLost();

}  // namespace daywell::frontends::window

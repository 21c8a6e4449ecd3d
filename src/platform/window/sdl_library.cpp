// SDL2 is loaded when the window front end first calls it, not when daywell
// starts. Linked directly, libSDL2 and the fifty libraries it brings (X11,
// Wayland, the sound servers, ...) would be loaded and relocated at every
// start, for --print and the terminal too, costing several milliseconds and
// megabytes each time. So daywell does not link it: each SDL function the
// window uses is defined here, and calls the library's own, looked up once.
//
// Without the library the window cannot open: SDL_Init fails, SDL_GetError
// says why, and the terminal is used as without a graphical display. Every
// other function here is called only after SDL_Init succeeded.
#include <SDL.h>
#include <dlfcn.h>

#include <string>

namespace {

constexpr const char* kLibrary = "libSDL2-2.0.so.0";

void* library() {
    static void* const handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// The library's own `name`, or nullptr when the library cannot be loaded.
template <typename Function>
Function real(const char* name) {
    void* const handle = library();
    return handle != nullptr ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}

const char* loadFailure() {
    static const std::string message = [] {
        const char* why = dlerror();
        return std::string("cannot load ") + kLibrary +
               (why != nullptr ? std::string(": ") + why : "");
    }();
    return message.c_str();
}

}  // namespace

// Each forwarder: the library's function, looked up at its first call.
#define DAYWELL_SDL_REAL(name) static const auto function = real<decltype(&::name)>(#name)

int SDL_Init(Uint32 flags) {
    DAYWELL_SDL_REAL(SDL_Init);
    return function != nullptr ? function(flags) : -1;
}

int SDL_InitSubSystem(Uint32 flags) {
    DAYWELL_SDL_REAL(SDL_InitSubSystem);
    return function != nullptr ? function(flags) : -1;
}

void SDL_Quit() {
    DAYWELL_SDL_REAL(SDL_Quit);
    if (function != nullptr) {
        function();
    }
}

const char* SDL_GetError() {
    DAYWELL_SDL_REAL(SDL_GetError);
    return function != nullptr ? function() : loadFailure();
}

SDL_bool SDL_SetHint(const char* name, const char* value) {
    DAYWELL_SDL_REAL(SDL_SetHint);
    return function != nullptr ? function(name, value) : SDL_FALSE;
}

const char* SDL_GetCurrentVideoDriver() {
    DAYWELL_SDL_REAL(SDL_GetCurrentVideoDriver);
    return function != nullptr ? function() : nullptr;
}

int SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect) {
    DAYWELL_SDL_REAL(SDL_GetDisplayUsableBounds);
    return function != nullptr ? function(displayIndex, rect) : -1;
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    DAYWELL_SDL_REAL(SDL_CreateWindow);
    return function != nullptr ? function(title, x, y, w, h, flags) : nullptr;
}

void SDL_DestroyWindow(SDL_Window* window) {
    DAYWELL_SDL_REAL(SDL_DestroyWindow);
    if (function != nullptr) {
        function(window);
    }
}

void SDL_ShowWindow(SDL_Window* window) {
    DAYWELL_SDL_REAL(SDL_ShowWindow);
    if (function != nullptr) {
        function(window);
    }
}

void SDL_SetWindowMinimumSize(SDL_Window* window, int min_w, int min_h) {
    DAYWELL_SDL_REAL(SDL_SetWindowMinimumSize);
    if (function != nullptr) {
        function(window, min_w, min_h);
    }
}

Uint32 SDL_GetWindowFlags(SDL_Window* window) {
    DAYWELL_SDL_REAL(SDL_GetWindowFlags);
    return function != nullptr ? function(window) : 0;
}

int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
    DAYWELL_SDL_REAL(SDL_SetWindowFullscreen);
    return function != nullptr ? function(window, flags) : -1;
}

SDL_Surface* SDL_GetWindowSurface(SDL_Window* window) {
    DAYWELL_SDL_REAL(SDL_GetWindowSurface);
    return function != nullptr ? function(window) : nullptr;
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    DAYWELL_SDL_REAL(SDL_UpdateWindowSurface);
    return function != nullptr ? function(window) : -1;
}

SDL_Surface* SDL_CreateRGBSurfaceWithFormat(Uint32 flags, int width, int height, int depth,
                                            Uint32 format) {
    DAYWELL_SDL_REAL(SDL_CreateRGBSurfaceWithFormat);
    return function != nullptr ? function(flags, width, height, depth, format) : nullptr;
}

void SDL_FreeSurface(SDL_Surface* surface) {
    DAYWELL_SDL_REAL(SDL_FreeSurface);
    if (function != nullptr) {
        function(surface);
    }
}

// SDL_BlitSurface is a macro for this one.
int SDL_UpperBlit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
    DAYWELL_SDL_REAL(SDL_UpperBlit);
    return function != nullptr ? function(src, srcrect, dst, dstrect) : -1;
}

void SDL_StartTextInput() {
    DAYWELL_SDL_REAL(SDL_StartTextInput);
    if (function != nullptr) {
        function();
    }
}

void SDL_StopTextInput() {
    DAYWELL_SDL_REAL(SDL_StopTextInput);
    if (function != nullptr) {
        function();
    }
}

Uint32 SDL_RegisterEvents(int numevents) {
    DAYWELL_SDL_REAL(SDL_RegisterEvents);
    return function != nullptr ? function(numevents) : static_cast<Uint32>(-1);
}

int SDL_PushEvent(SDL_Event* event) {
    DAYWELL_SDL_REAL(SDL_PushEvent);
    return function != nullptr ? function(event) : -1;
}

int SDL_PeepEvents(SDL_Event* events, int numevents, SDL_eventaction action, Uint32 minType,
                   Uint32 maxType) {
    DAYWELL_SDL_REAL(SDL_PeepEvents);
    return function != nullptr ? function(events, numevents, action, minType, maxType) : -1;
}

int SDL_WaitEvent(SDL_Event* event) {
    DAYWELL_SDL_REAL(SDL_WaitEvent);
    return function != nullptr ? function(event) : 0;
}

int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
    DAYWELL_SDL_REAL(SDL_WaitEventTimeout);
    return function != nullptr ? function(event, timeout) : 0;
}

SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture,
                                      const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                      int allowed_changes) {
    DAYWELL_SDL_REAL(SDL_OpenAudioDevice);
    return function != nullptr ? function(device, iscapture, desired, obtained, allowed_changes)
                               : 0;
}

int SDL_QueueAudio(SDL_AudioDeviceID dev, const void* data, Uint32 len) {
    DAYWELL_SDL_REAL(SDL_QueueAudio);
    return function != nullptr ? function(dev, data, len) : -1;
}

void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) {
    DAYWELL_SDL_REAL(SDL_PauseAudioDevice);
    if (function != nullptr) {
        function(dev, pause_on);
    }
}

void SDL_CloseAudioDevice(SDL_AudioDeviceID dev) {
    DAYWELL_SDL_REAL(SDL_CloseAudioDevice);
    if (function != nullptr) {
        function(dev);
    }
}

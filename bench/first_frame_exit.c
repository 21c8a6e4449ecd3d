/* For the window's start-up figure (bench/window.py): preloaded into a
 * program that draws through SDL2's window surface (daywell --window, the
 * bare SDL2 anchor, the floor), it ends that program, with status 0, once
 * the first update of its window has returned, when the X server has taken
 * the frame (SDL's X11 driver waits for it). daywell draws its first frame
 * when its first screen is complete, in one update, so the time from start
 * to exit is the time to the first complete frame, the same for all three;
 * none of the programs knows of it. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

/* SDL's own function: the library is loaded by then, by the program or by a
 * module of its own (whose symbols the preloaded library cannot reach by
 * RTLD_NEXT), and is looked up by its name. */
static void* sdlFunction(const char* name) {
    void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    void* function = sdl != NULL ? dlsym(sdl, name) : NULL;
    if (function == NULL) {
        _exit(3);
    }
    return function;
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    int (*update)(SDL_Window*) = (int (*)(SDL_Window*))sdlFunction("SDL_UpdateWindowSurface");
    _exit(update(window) == 0 ? 0 : 1);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    int (*update)(SDL_Window*, const SDL_Rect*, int) =
        (int (*)(SDL_Window*, const SDL_Rect*, int))sdlFunction("SDL_UpdateWindowSurfaceRects");
    _exit(update(window, rects, count) == 0 ? 0 : 1);
}

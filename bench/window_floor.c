/* The floor of the window figures (bench/window.py): an SDL2 program that
 * does the least daywell's window needs. It opens a window of the size
 * daywell's takes (640 x 480 at the largest whole scale that fits), fills it
 * once through the window's surface and shows it.
 *
 *   window_floor           fill the window once and end: the floor of the
 *                          start to the first frame
 *   window_floor --echo    then wait for keys: each one repaints one text
 *                          cell (8 x 16 picture pixels, scaled) and updates
 *                          that rectangle alone; Esc ends. The floor of the
 *                          key-to-pixel latency and of a whole run's memory */
#include <SDL.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    int echo = argc > 1 && strcmp(argv[1], "--echo") == 0;
    /* Pixels through the window's surface, with no renderer behind it, as
     * daywell draws. */
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "window_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Rect usable = {0, 0, 640, 480};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable.w = 640;
        usable.h = 480;
    }
    int scale = usable.w / 640 < usable.h / 480 ? usable.w / 640 : usable.h / 480;
    if (scale < 1) {
        scale = 1;
    }
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          640 * scale, 480 * scale, 0);
    SDL_Surface* surface = window == NULL ? NULL : SDL_GetWindowSurface(window);
    if (surface == NULL) {
        fprintf(stderr, "window_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 0, 0, 0xAA));
    SDL_UpdateWindowSurface(window);

    int typed = 0;
    SDL_Event event;
    while (echo && SDL_WaitEvent(&event)) {
        if (event.type == SDL_QUIT) {
            break;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            SDL_UpdateWindowSurface(window);
        } else if (event.type == SDL_KEYDOWN) {
            if (event.key.keysym.sym == SDLK_ESCAPE) {
                break;
            }
            /* The field's cell, at text row 13, column 40: lit and cleared in turn. */
            SDL_Rect cell = {39 * 8 * scale, 12 * 16 * scale, 8 * scale, 16 * scale};
            typed = !typed;
            SDL_FillRect(surface, &cell,
                         typed ? SDL_MapRGB(surface->format, 0xAA, 0xAA, 0xAA)
                               : SDL_MapRGB(surface->format, 0, 0, 0xAA));
            SDL_UpdateWindowSurfaceRects(window, &cell, 1);
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

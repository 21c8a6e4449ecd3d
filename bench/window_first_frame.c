/* The anchor of the window's start-up figure (bench/window.py): a bare SDL2
 * program that opens a window as daywell's does (the same hints, the same
 * size, hidden until shown, resizable, pixels through the window's surface),
 * shows one complete 640 x 480 frame at the scale that fits, and ends. */
#include <SDL.h>
#include <stdint.h>
#include <stdio.h>

int main(void) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "window_first_frame: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Rect usable = {0, 0, 640, 480};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable.w = 640;
        usable.h = 480;
    }
    int scale = usable.w / 640 < usable.h / 480 ? usable.w / 640 : usable.h / 480;
    if (scale < 1) {
        scale = 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("Daywell", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale,
                         480 * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window == NULL || SDL_GetWindowSurface(window) == NULL) {
        fprintf(stderr, "window_first_frame: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetWindowMinimumSize(window, 640, 480);
    SDL_ShowWindow(window);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    /* A picture of text-cell bands, scaled, as daywell's staging copy is drawn. */
    SDL_Surface* staging =
        SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
    for (int y = 0; y < staging->h; ++y) {
        uint32_t* row = (uint32_t*)((uint8_t*)staging->pixels + (size_t)y * staging->pitch);
        for (int x = 0; x < staging->w; ++x) {
            row[x] = ((x / scale / 8 + y / scale / 16) % 2) != 0 ? 0x00AAAAAAu : 0;
        }
    }
    SDL_BlitSurface(staging, NULL, surface, NULL);
    SDL_UpdateWindowSurface(window);
    SDL_FreeSurface(staging);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

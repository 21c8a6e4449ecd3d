/* The floor of the browser figures (bench/web.py): the least WebAssembly
 * module a page needs to show a 640 x 480 picture and change it on a key.
 * The picture is the canvas's own bytes (RGBA) in the module's memory;
 * bench/wasm_floor.html puts it on the canvas as one ImageData. Built with
 * clang's wasm32 target and wasm-ld, without any C library. */
#include <stdint.h>

#define WIDTH 640
#define HEIGHT 480

static uint32_t picture[WIDTH * HEIGHT];
static int lit;

/* Where the picture lies in the module's memory. */
__attribute__((export_name("picture"))) uint32_t* picturePixels(void) {
    return picture;
}

/* The first picture: bands of the width of a text cell. */
__attribute__((export_name("draw"))) void draw(void) {
    for (int i = 0; i < WIDTH * HEIGHT; ++i) {
        picture[i] = (i & 8) != 0 ? 0xffaaaa00u : 0xff000000u;
    }
}

/* A key: the field's cell (text row 13, column 40, 8 x 16 pixels) lit and
 * cleared in turn. */
__attribute__((export_name("key"))) void key(void) {
    lit = !lit;
    for (int y = 12 * 16; y < 13 * 16; ++y) {
        for (int x = 39 * 8; x < 40 * 8; ++x) {
            picture[y * WIDTH + x] = lit ? 0xffaaaaaau : 0xff000000u;
        }
    }
}

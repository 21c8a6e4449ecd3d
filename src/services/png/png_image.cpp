/*
 * Turns a screen's palette indices into an RGB PNG held in memory. libpng is given the address of
 * one Encoding on encodePng's stack and calls back into it: output is appended to its bytes, and
 * an error leaves its text there. The error then jumps back into encodePng, which frees libpng's
 * structures on that path as on the normal one.
 */
#include "services/png/png_image.hpp"

#include <png.h>

#include <cassert>
#include <vector>

namespace daywell::services {

namespace {

struct Encoding {
    std::string bytes;
    std::string error;
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* encoding = static_cast<Encoding*>(png_get_io_ptr(png));
    encoding->bytes.append(reinterpret_cast<const char*>(data), length);
}

void noFlush(png_structp /*png*/) {}

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* encoding = static_cast<Encoding*>(png_get_error_ptr(png));
    encoding->error = message;
    // An error handler must not return to libpng, so control goes to encodePng's setjmp, which
    // then yields 1.
    png_longjmp(png, 1);
}

void onWarning(png_structp /*png*/, png_const_charp /*message*/) {}

}  // namespace

Result<std::string> encodePng(const devices::ScreenImage& image, int scale) {
    assert(scale >= 1 && scale <= kLargestPngScale);
    Encoding encoding;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoding, onError, onWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        return Failure{"libpng could not start"};
    }
    // Built before the jump point, so that no destructor is skipped by a jump.
    const int width = devices::kScreenWidth * scale;
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Failure{encoding.error};
    }
    png_set_write_fn(png, &encoding, appendBytes, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(devices::kScreenHeight * scale), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < devices::kScreenHeight; ++y) {
        for (int x = 0; x < devices::kScreenWidth; ++x) {
            const devices::Rgb colour = image.palette[image.pixel(x, y) & 0x0F];
            for (int copy = 0; copy < scale; ++copy) {
                // At scale 3, pixel x = 2 fills columns 6 to 8, which are bytes 18 to 26 of the
                // row.
                png_byte* at = &row[static_cast<std::size_t>(x * scale + copy) * 3];
                at[0] = colour.red;
                at[1] = colour.green;
                at[2] = colour.blue;
            }
        }
        // Repeating the finished row stretches the picture downwards and supplies as many rows as
        // the header declared.
        for (int copy = 0; copy < scale; ++copy) {
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A member is not moved implicitly on return; without the move the whole PNG would be copied.
    return std::move(encoding.bytes);
}

}  // namespace daywell::services

// The daywell-png module's one entry point (png_module.hpp).
#include "platform/png/png_module.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/png/png_image.hpp"

extern "C" __attribute__((visibility("default"))) unsigned char* daywell_encode_png(
    const daywell::devices::ScreenImage* image, int scale, std::size_t* size, char* reason,
    std::size_t reasonSize) {
    // This reason stands when `image` or `size` is null; otherwise encodePng is handed the string
    // to put its own in.
    std::string why = "no image";
    if (image != nullptr && size != nullptr) {
        if (const auto png = daywell::platform::encodePng(*image, scale, why)) {
            // At least one byte is asked for, as malloc(0) may return null, which would be taken
            // for a lack of memory.
            auto* const bytes = static_cast<unsigned char*>(std::malloc(std::max<std::size_t>(png->size(), 1)));
            if (bytes != nullptr) {
                std::memcpy(bytes, png->data(), png->size());
                *size = png->size();
                return bytes;
            }
            why = "out of memory";
        }
    }
    if (reason != nullptr && reasonSize > 0) {
        // One byte is kept for the NUL: a reasonSize of 7 cuts "out of memory" to "out of".
        const std::size_t length = std::min(why.size(), reasonSize - 1);
        std::memcpy(reason, why.data(), length);
        reason[length] = '\0';
    }
    return nullptr;
}

// The entry point is found by name at run time, where a changed signature would go unnoticed; here
// it stops the build.
static_assert(std::is_same_v<decltype(&daywell_encode_png), daywell::platform::EncodePngFunction>);

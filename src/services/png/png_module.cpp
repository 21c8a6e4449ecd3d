// The daywell-png module's one entry point (png_module.hpp).
#include "services/png/png_module.hpp"

#include <string>
#include <type_traits>

#include "services/modules.hpp"
#include "services/png/png_image.hpp"

namespace {

// The last PNG made, held for the caller until the next call.
std::string lastPng;

}  // namespace

extern "C" __attribute__((visibility("default"))) const unsigned char* daywell_encode_png(
    const daywell::devices::ScreenImage* image, int scale, std::size_t* size, char* reason,
    std::size_t reasonSize) {
    std::string why = "no image";
    if (image != nullptr && size != nullptr) {
        auto png = daywell::services::encodePng(*image, scale);
        if (png) {
            lastPng = std::move(*png);
            *size = lastPng.size();
            return reinterpret_cast<const unsigned char*>(lastPng.data());
        }
        why = png.error();
    }
    daywell::services::writeReason(why, reason, reasonSize);
    return nullptr;
}

// The caller casts an untyped symbol to this pointer type, so a mismatch must stop the build here.
static_assert(std::is_same_v<decltype(&daywell_encode_png), daywell::services::EncodePngFunction>);

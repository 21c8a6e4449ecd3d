#include "services/png/png_writer.hpp"

#include <array>

#include "services/modules.hpp"
#include "services/png/png_module.hpp"

namespace daywell::services {

std::optional<std::string> encodePng(const devices::ScreenImage& image, int scale,
                                     std::string& error) {
    const auto encode = reinterpret_cast<services::EncodePngFunction>(
        moduleEntryPoint("daywell-png.so", services::kEncodePngEntryPoint, error));
    if (encode == nullptr) {
        return std::nullopt;
    }
    std::size_t size = 0;
    std::array<char, 512> why{};
    const unsigned char* const bytes = encode(&image, scale, &size, why.data(), why.size());
    if (bytes == nullptr) {
        error = why.data();
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

}  // namespace daywell::services

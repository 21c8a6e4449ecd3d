/*
 * Has the daywell-png module encode the picture and turns the bytes or null its C entry point
 * returns back into a Result.
 */
#include "services/png/png_writer.hpp"

#include <array>

#include "answer/texts.hpp"
#include "services/modules.hpp"
#include "services/png/png_module.hpp"

namespace daywell::services {

Result<std::string> encodePng(const devices::ScreenImage& image, int scale) {
    const auto entry = moduleEntryPoint("daywell-png.so", services::kEncodePngEntryPoint);
    if (!entry) {
        return entry.failure();
    }
    const auto encode = reinterpret_cast<services::EncodePngFunction>(*entry);
    std::size_t size = 0;
    std::array<char, 512> why{};
    const unsigned char* const bytes = encode(&image, scale, &size, why.data(), why.size());
    if (bytes == nullptr) {
        // The module's line, with nothing in it a terminal obeys.
        return Failure{answer::shownText(why.data())};
    }
    // Copied, since the module's next call overwrites its buffer; the size is given because PNG
    // data holds zero bytes.
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

}  // namespace daywell::services

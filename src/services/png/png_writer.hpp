// The PNG writer, from its module: daywell-png is loaded only for
// --format=png, so that no other run of the program loads libpng.
#pragma once

#include <optional>
#include <string>

#include "devices/devices.hpp"

namespace daywell::services {

// The PNG of `image` enlarged `scale` times (services/png/png_image.hpp), or
// nothing with the reason in `error`, the module's absence included.
std::optional<std::string> encodePng(const devices::ScreenImage& image, int scale,
                                     std::string& error);

}  // namespace daywell::services

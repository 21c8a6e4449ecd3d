// The PNG writer, from its module: daywell-png is loaded only for
// --format=png, so that no other run of the program loads libpng.
#pragma once

#include <string>

#include "devices/devices.hpp"
#include "services/result.hpp"

namespace daywell::services {

// The PNG of `image` enlarged `scale` times (services/png/png_image.hpp), or
// why not, the module's absence included.
Result<std::string> encodePng(const devices::ScreenImage& image, int scale);

}  // namespace daywell::services

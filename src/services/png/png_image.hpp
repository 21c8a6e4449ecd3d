// A ScreenImage as a PNG file's bytes: 8-bit RGB, each pixel in its palette
// colour, enlarged `scale` times with every pixel a crisp square. The program's
// --format=png and daywell-snap write their pictures with it.
#pragma once

#include <string>

#include "devices/devices.hpp"
#include "services/result.hpp"

namespace daywell::services {

inline constexpr int kLargestPngScale = 10;

// The PNG's bytes, or libpng's words for why it failed.
// Precondition: 1 <= scale <= kLargestPngScale.
Result<std::string> encodePng(const devices::ScreenImage& image, int scale);

}  // namespace daywell::services

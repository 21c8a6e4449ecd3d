// A ScreenImage as a PNG file's bytes: 8-bit RGB, each pixel in its palette
// colour, enlarged `scale` times with every pixel a crisp square. The program's
// --format=png and daywell-snap write their pictures with it.
#pragma once

#include <optional>
#include <string>

#include "devices/devices.hpp"

namespace daywell::services {

inline constexpr int kLargestPngScale = 10;

// The PNG, or nothing when libpng fails (`error` then says why).
// Precondition: 1 <= scale <= kLargestPngScale.
std::optional<std::string> encodePng(const devices::ScreenImage& image, int scale,
                                     std::string& error);

}  // namespace daywell::services

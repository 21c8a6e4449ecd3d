// The daywell-png module's one entry point, for the program, which loads the
// module only for --format=png, so that no other run loads libpng.
//
//   extern "C" const unsigned char* daywell_encode_png(
//       const daywell::devices::ScreenImage* image, int scale, std::size_t* size,
//       char* reason, std::size_t reasonSize);
//
// It returns the PNG's bytes, with their number in `size`, in the module's own
// buffer, which holds them until the next call; or nullptr with the reason
// written into `reason` as a NUL-terminated line (cut to reasonSize).
// Precondition: 1 <= scale <= kLargestPngScale (png_image.hpp).
#pragma once

#include <cstddef>

#include "devices/devices.hpp"

namespace daywell::services {

using EncodePngFunction = const unsigned char* (*)(const devices::ScreenImage* image, int scale,
                                                   std::size_t* size, char* reason,
                                                   std::size_t reasonSize);

inline constexpr const char* kEncodePngEntryPoint = "daywell_encode_png";

}  // namespace daywell::services

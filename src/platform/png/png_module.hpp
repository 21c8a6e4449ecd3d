// The daywell-png module's one entry point, for the program, which loads the
// module only for --format=png, so that no other run loads libpng.
//
//   extern "C" unsigned char* daywell_encode_png(
//       const daywell::devices::ScreenImage* image, int scale, std::size_t* size,
//       char* reason, std::size_t reasonSize);
//
// It returns the PNG's bytes in a buffer from malloc, which the caller frees,
// with their number in `size`; or nullptr with the reason written into
// `reason` as a NUL-terminated line (cut to reasonSize).
// Precondition: 1 <= scale <= kLargestPngScale (png_image.hpp).
#pragma once

#include <cstddef>

#include "devices/devices.hpp"

namespace daywell::platform {

using EncodePngFunction = unsigned char* (*)(const devices::ScreenImage* image, int scale,
                                             std::size_t* size, char* reason,
                                             std::size_t reasonSize);

inline constexpr const char* kEncodePngEntryPoint = "daywell_encode_png";

}  // namespace daywell::platform

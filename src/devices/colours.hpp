// The colours Daywell draws in, by name.
//
// Indices of the standard 16-colour palette (devices::kVgaPalette).
#pragma once

namespace daywell::devices {

inline constexpr int kBlack = 0;   // the background
inline constexpr int kGreen = 2;   // the frame, the box lines, the results' last two rows
inline constexpr int kCyan = 3;    // all other text, and the circle mark
inline constexpr int kWhite = 15;  // the foreground colour the graphics mode starts with

}  // namespace daywell::devices

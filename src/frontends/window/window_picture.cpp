#include "frontends/window/window_picture.hpp"

#include <algorithm>
#include <array>

namespace daywell::frontends::window {

int fittingScale(int width, int height) {
    return std::max(1, std::min(width / devices::kScreenWidth, height / devices::kScreenHeight));
}

Placement placePicture(int width, int height) {
    Placement placement;
    placement.scale = fittingScale(width, height);
    placement.left = (width - devices::kScreenWidth * placement.scale) / 2;
    placement.top = (height - devices::kScreenHeight * placement.scale) / 2;
    return placement;
}

void drawWindowContent(const devices::ScreenImage& image, const Placement& placement,
                       std::uint32_t* target, int width, int height, int pitch) {
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t index = 0; index < colours.size(); ++index) {
        const devices::Rgb& rgb = image.palette[index];
        colours[index] =
            (std::uint32_t{rgb.red} << 16) | (std::uint32_t{rgb.green} << 8) | rgb.blue;
    }
    const int scale = placement.scale;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = target + static_cast<std::ptrdiff_t>(y) * pitch;
        const int pictureY = y - placement.top;
        if (pictureY < 0 || pictureY >= devices::kScreenHeight * scale) {
            std::fill(row, row + width, 0);
            continue;
        }
        const std::uint8_t* source =
            &image.pixels[static_cast<std::size_t>(pictureY / scale) * devices::kScreenWidth];
        for (int x = 0; x < width; ++x) {
            const int pictureX = x - placement.left;
            row[x] = pictureX < 0 || pictureX >= devices::kScreenWidth * scale
                         ? 0
                         : colours[source[pictureX / scale] & 0x0F];
        }
    }
}

}  // namespace daywell::frontends::window

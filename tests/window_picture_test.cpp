// The picture in the window: the scale that fits, centred on black, each
// picture pixel an exact square in the image's own colours.
#include "frontends/window/window_picture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "devices/devices.hpp"
#include "devices/keys.hpp"

namespace {

using namespace daywell::frontends;
using namespace daywell::devices;

TEST(WindowPicture, ScaleIsTheLargestWholeNumberThatFits) {
    struct Case {
        int width, height, scale;
    };
    const Case cases[] = {
        {640, 480, 1},   {639, 480, 1},   {640, 479, 1},   {100, 50, 1},
        {1279, 960, 1},  {1280, 960, 2},  {1280, 1024, 2}, {1920, 1080, 2},
        {1920, 1440, 3}, {2560, 1440, 3}, {3840, 2160, 4}, {1280, 2000, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(window::fittingScale(c.width, c.height), c.scale) << c.width << "x" << c.height;
    }
}

TEST(WindowPicture, PictureIsCentred) {
    const auto wide = window::placePicture(1500, 1100);
    EXPECT_EQ(wide.scale, 2);
    EXPECT_EQ(wide.left, 110);
    EXPECT_EQ(wide.top, 70);
    const auto exact = window::placePicture(1920, 1440);
    EXPECT_EQ(exact.scale, 3);
    EXPECT_EQ(exact.left, 0);
    EXPECT_EQ(exact.top, 0);
}

TEST(WindowPicture, EveryPicturePixelIsAnExactSquareOnBlack) {
    ScreenImage image;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            image.pixels[y * kScreenWidth + x] = static_cast<std::uint8_t>((x * 7 + y * 13) % 16);
        }
    }
    // Colours unlike the standard ones: what is shown comes from the image.
    for (int i = 0; i < 16; ++i) {
        image.palette[i] = {static_cast<std::uint8_t>(i * 16 + 1),
                            static_cast<std::uint8_t>(200 - i),
                            static_cast<std::uint8_t>(i * 3 + 5)};
    }
    constexpr int kWidth = 1500;
    constexpr int kHeight = 1100;
    constexpr int kPitch = 1504;  // rows padded, as a surface's may be
    constexpr std::uint32_t kUntouched = 0xDEADBEEF;
    std::vector<std::uint32_t> target(kPitch * kHeight, kUntouched);
    const auto placement = window::placePicture(kWidth, kHeight);
    window::drawWindowContent(image, placement, target.data(), kWidth, kHeight, kPitch);

    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kPitch; ++x) {
            const std::uint32_t shown = target[y * kPitch + x];
            std::uint32_t expected = 0;
            if (x >= kWidth) {
                expected = kUntouched;
            } else if (x >= 110 && x < 110 + 1280 && y >= 70 && y < 70 + 960) {
                const Rgb rgb = image.palette[image.pixel((x - 110) / 2, (y - 70) / 2)];
                expected =
                    (std::uint32_t{rgb.red} << 16) | (std::uint32_t{rgb.green} << 8) | rgb.blue;
            }
            wrong += shown != expected ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace

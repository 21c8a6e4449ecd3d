// The picture in the window: the scale that fits, centred on black, each
// picture pixel an exact square in the image's own colours.
#include "frontends/window/window_picture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "devices/devices.hpp"
#include "devices/keys.hpp"

namespace {

using namespace daywell::frontends;
using namespace daywell::devices;

// A picture whose every pixel differs from its neighbours, in colours unlike
// the standard ones, so that what is shown comes from the image.
ScreenImage patternedImage() {
    ScreenImage image;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            image.pixels[y * kScreenWidth + x] = static_cast<std::uint8_t>((x * 7 + y * 13) % 16);
        }
    }
    for (int i = 0; i < 16; ++i) {
        image.palette[i] = {static_cast<std::uint8_t>(i * 16 + 1),
                            static_cast<std::uint8_t>(200 - i),
                            static_cast<std::uint8_t>(i * 3 + 5)};
    }
    return image;
}

// Picture pixel (x, y) of `image` as the window shows it: 0x00RRGGBB.
std::uint32_t shownColour(const ScreenImage& image, int x, int y) {
    const Rgb rgb = image.palette[image.pixel(x, y)];
    return (std::uint32_t{rgb.red} << 16) | (std::uint32_t{rgb.green} << 8) | rgb.blue;
}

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
    const ScreenImage image = patternedImage();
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
                expected = shownColour(image, (x - 110) / 2, (y - 70) / 2);
            }
            wrong += shown != expected ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The changed rows alone: each text row named is drawn exactly as the whole
// content draws it, at every scale and also where the window is smaller than
// the picture (its middle shown); nothing else of the window is written.
TEST(WindowPicture, ChangedRowsAloneAreDrawnAndNothingElse) {
    const ScreenImage image = patternedImage();
    struct Case {
        int width, height, pitch;
        std::uint32_t rows;
    };
    const Case cases[] = {
        {640, 480, 640, 1u << 0},                              // row 1, scale 1
        {1300, 1000, 1310, (1u << 4) | (1u << 5)},             // rows 5 and 6, scale 2, off centre
        {1920, 1440, 1920, 1u << 29},                          // row 30, scale 3
        {600, 300, 608, (1u << 0) | (1u << 14) | (1u << 29)},  // a window smaller than the picture
        {2000, 1500, 2000, ScreenImage::kEveryRow},
        {1280, 960, 1280, 0},
    };
    constexpr std::uint32_t kUntouched = 0xDEADBEEF;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const auto placement = window::placePicture(c.width, c.height);
        std::vector<std::uint32_t> whole(c.pitch * c.height, kUntouched);
        window::drawWindowContent(image, placement, whole.data(), c.width, c.height, c.pitch);
        std::vector<std::uint32_t> rows(c.pitch * c.height, kUntouched);
        window::drawPictureRows(image, placement, c.rows, rows.data(), c.width, c.height, c.pitch);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.pitch; ++x) {
                const int pictureX = x - placement.left;
                const int pictureY = y - placement.top;
                const bool inPicture = x < c.width && pictureX >= 0 &&
                                       pictureX < kScreenWidth * placement.scale && pictureY >= 0 &&
                                       pictureY < kScreenHeight * placement.scale;
                const bool named =
                    inPicture && (c.rows >> (pictureY / placement.scale / kCellHeight) & 1) != 0;
                const std::uint32_t expected = named ? whole[y * c.pitch + x] : kUntouched;
                wrong += rows[y * c.pitch + x] != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
        // The whole content is the picture in its colours, black around it.
        int wrongWhole = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const int pictureX = x - placement.left;
                const int pictureY = y - placement.top;
                std::uint32_t expected = 0;
                if (pictureX >= 0 && pictureX < kScreenWidth * placement.scale && pictureY >= 0 &&
                    pictureY < kScreenHeight * placement.scale) {
                    expected =
                        shownColour(image, pictureX / placement.scale, pictureY / placement.scale);
                }
                wrongWhole += whole[y * c.pitch + x] != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(wrongWhole, 0);
    }
}

TEST(WindowPicture, TheAreaOfChangedRows) {
    const auto placement = window::placePicture(1300, 1000);  // scale 2 at (10, 20)
    const auto area = window::textRowsArea(placement, 5, 6, 1300, 1000);
    EXPECT_EQ(area.left, 10);
    EXPECT_EQ(area.top, 20 + 4 * 32);
    EXPECT_EQ(area.width, 1280);
    EXPECT_EQ(area.height, 64);
    const auto small = window::placePicture(600, 300);  // scale 1 at (-20, -90)
    const auto top = window::textRowsArea(small, 1, 5, 600, 300);
    EXPECT_EQ(top.height, 0);  // rows 1 to 5 lie above the window; row 6 reaches into it
    const auto cut = window::textRowsArea(small, 6, 7, 600, 300);
    EXPECT_EQ(cut.left, 0);
    EXPECT_EQ(cut.top, 0);
    EXPECT_EQ(cut.width, 600);
    EXPECT_EQ(cut.height, 7 * 16 - 90);
}

}  // namespace

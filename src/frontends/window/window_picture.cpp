/*
 * Turns a picture of palette indexes into 32-bit window pixels, enlarged by a whole number and
 * clipped to the window. The placement computed from the window's size carries scale and offsets
 * into both drawing functions and the area calculation, which share one column clipping, so they
 * agree as long as the caller passes the same placement and size to each. A full draw paints the
 * black surround and then hands over to the row drawing, which also works alone for a partial
 * update. Nothing is kept between calls.
 */
#include "frontends/window/window_picture.hpp"

#include <algorithm>
#include <array>

namespace daywell::frontends::window {

int fittingScale(int width, int height) {
    // Integer division rounds down, and the tighter direction decides: 1920 x 1080 gives min(3, 2)
    // = 2. The floor of 1 also keeps the divisions by scale in convertRow away from zero.
    return std::max(1, std::min(width / devices::kScreenWidth, height / devices::kScreenHeight));
}

Placement placePicture(int width, int height) {
    Placement placement;
    placement.scale = fittingScale(width, height);
    // Negative when the window is narrower than the picture: a width of 600 gives -20, so 20
    // picture columns are cut on the left and 20 on the right.
    placement.left = (width - devices::kScreenWidth * placement.scale) / 2;
    placement.top = (height - devices::kScreenHeight * placement.scale) / 2;
    return placement;
}

namespace {

// The window's columns that show the picture, clipped: [first, end).
struct Columns {
    int first = 0;
    int end = 0;
};

Columns pictureColumns(const Placement& placement, int width) {
    return {std::max(placement.left, 0),
            std::min(placement.left + devices::kScreenWidth * placement.scale, width)};
}

// One pixel row of the picture, `source`, as the window's pixels from column
// `columns.first` to before `columns.end` of `row`.
void convertRow(const std::uint8_t* source, const std::array<std::uint32_t, 16>& colours,
                const Placement& placement, Columns columns, std::uint32_t* row) {
    const int scale = placement.scale;
    if (scale == 1) {
        for (int x = columns.first; x < columns.end; ++x) {
            row[x] = colours[source[x - placement.left] & 0x0F];
        }
        return;
    }
    // Each picture pixel's square is `scale` window pixels wide: the first
    // (maybe cut) square, then whole ones, the last maybe cut again.
    int x = columns.first;
    int pictureX = (x - placement.left) / scale;
    // The clipped start may fall inside a square. With scale 2 and placement.left -3, column 0
    // lies in picture pixel 1 and only one window pixel of it remains.
    int left = scale - (x - placement.left) % scale;  // the square's pixels still to write
    while (x < columns.end) {
        const std::uint32_t colour = colours[source[pictureX] & 0x0F];
        const int end = std::min(x + left, columns.end);
        for (; x < end; ++x) {
            row[x] = colour;
        }
        ++pictureX;
        left = scale;
    }
}

std::array<std::uint32_t, 16> windowColours(const devices::Palette& palette) {
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t index = 0; index < colours.size(); ++index) {
        const devices::Rgb& rgb = palette[index];
        colours[index] =
            (std::uint32_t{rgb.red} << 16) | (std::uint32_t{rgb.green} << 8) | rgb.blue;
    }
    return colours;
}

}  // namespace

void drawPictureRows(const devices::ScreenImage& image, const Placement& placement,
                     std::uint32_t rows, std::uint32_t* target, int width, int height, int pitch) {
    const std::array<std::uint32_t, 16> colours = windowColours(image.palette);
    const Columns columns = pictureColumns(placement, width);
    // Must come before rowLength, where a negative difference would become a huge unsigned count.
    if (columns.first >= columns.end) {
        return;
    }
    const int scale = placement.scale;
    const auto rowLength = static_cast<std::size_t>(columns.end - columns.first);
    for (int pictureY = 0; pictureY < devices::kScreenHeight; ++pictureY) {
        if ((rows >> (pictureY / devices::kCellHeight) & 1) == 0) {
            // Moves to the last pixel row of the unwanted text row, and the loop's increment then
            // enters the next one: 32 becomes 47, then 48.
            pictureY += devices::kCellHeight - 1 - pictureY % devices::kCellHeight;
            continue;
        }
        // The window rows this pixel row fills, clipped.
        const int top = std::max(placement.top + pictureY * scale, 0);
        const int end = std::min(placement.top + (pictureY + 1) * scale, height);
        if (top >= end) {
            continue;
        }
        // The pitch counts pixels, not bytes; the offset is widened before multiplying so that it
        // is not computed in int.
        std::uint32_t* first = target + static_cast<std::ptrdiff_t>(top) * pitch;
        convertRow(&image.pixels[static_cast<std::size_t>(pictureY) * devices::kScreenWidth],
                   colours, placement, columns, first);
        for (int y = top + 1; y < end; ++y) {
            std::copy_n(first + columns.first, rowLength,
                        target + static_cast<std::ptrdiff_t>(y) * pitch + columns.first);
        }
    }
}

void drawWindowContent(const devices::ScreenImage& image, const Placement& placement,
                       std::uint32_t* target, int width, int height, int pitch) {
    // Black around the picture, then the picture.
    const Columns columns = pictureColumns(placement, width);
    const int pictureTop = placement.top;
    const int pictureEnd = placement.top + devices::kScreenHeight * placement.scale;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = target + static_cast<std::ptrdiff_t>(y) * pitch;
        if (y < pictureTop || y >= pictureEnd || columns.first >= columns.end) {
            std::fill(row, row + width, 0);
            continue;
        }
        // Only the margins are blackened here; the columns between them stay unwritten until
        // drawPictureRows fills them below.
        std::fill(row, row + columns.first, 0);
        std::fill(row + columns.end, row + width, 0);
    }
    drawPictureRows(image, placement, devices::ScreenImage::kEveryRow, target, width, height,
                    pitch);
}

WindowArea textRowsArea(const Placement& placement, int first, int last, int width, int height) {
    const Columns columns = pictureColumns(placement, width);
    const int rowHeight = devices::kCellHeight * placement.scale;
    const int top = std::max(placement.top + (first - 1) * rowHeight, 0);
    // `last` is inclusive and rows count from 1: at scale 2 with top 60, rows 1 to 2 span window
    // rows 60 to 123.
    const int end = std::min(placement.top + last * rowHeight, height);
    if (top >= end || columns.first >= columns.end) {
        return {};
    }
    return {columns.first, top, columns.end - columns.first, end - top};
}

}  // namespace daywell::frontends::window

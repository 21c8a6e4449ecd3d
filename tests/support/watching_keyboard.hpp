// Test helpers: the codes tests type, a scripted keyboard that remembers what the display showed at
// every keyboard wait, and small readers of a ScreenImage (a row's text, the
// pixels of one colour in a rectangle).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices.hpp"
#include "platform/memory_devices.hpp"

namespace daywell::testing {

// Codes and sizes the tests type and count with.
inline constexpr char kBlock = static_cast<char>(219);  // the block cursor
inline constexpr int kBackspace = 8;
inline constexpr int kEscape = 27;
inline constexpr int kPixelsPerCell = platform::kCellWidth * platform::kCellHeight;

// What the display showed when the program waited for a key.
struct Wait {
    std::array<std::uint8_t, platform::kTextColumns * platform::kTextRows> cells{};
    int beepsSoFar = 0;

    std::uint8_t cell(int row, int column) const {
        return cells[(row - 1) * platform::kTextColumns + (column - 1)];
    }
    // `length` characters of `row` from `column` on.
    std::string text(int row, int column, int length) const {
        std::string out;
        for (int c = column; c < column + length; ++c) {
            out += static_cast<char>(cell(row, c));
        }
        return out;
    }
    std::string row(int r) const { return text(r, 1, platform::kTextColumns); }
};

// Gives its keys in order, then kEndOfInput, and keeps the display's last
// presented image at every read (the cells always; whole images on request).
class WatchingKeyboard : public platform::Keyboard {
  public:
    WatchingKeyboard(const platform::MemoryDisplay& display,
                     const platform::RecordingSpeaker& speaker)
        : display_(display), speaker_(speaker) {}

    void type(std::string_view keys) {
        for (const char c : keys) {
            keys_.push_back(static_cast<unsigned char>(c));
        }
    }
    void press(int code) { keys_.push_back(code); }

    int readKey() override {
        waits.push_back(Wait{display_.last.cells, speaker_.beeps});
        if (keepImages) {
            images.push_back(display_.last);
        }
        if (keys_.empty()) {
            return platform::kEndOfInput;
        }
        const int key = keys_.front();
        keys_.pop_front();
        return key;
    }

    std::size_t remaining() const { return keys_.size(); }
    // Forgets the keys left and everything seen so far.
    void restart() {
        keys_.clear();
        waits.clear();
        images.clear();
    }

    bool keepImages = false;
    std::vector<Wait> waits;
    std::vector<platform::ScreenImage> images;

  private:
    const platform::MemoryDisplay& display_;
    const platform::RecordingSpeaker& speaker_;
    std::deque<int> keys_;
};

// `length` characters of `row` from `column` on, as the image's cells hold them.
inline std::string cellText(const platform::ScreenImage& image, int row, int column, int length) {
    std::string out;
    for (int c = column; c < column + length; ++c) {
        out += static_cast<char>(image.cell(row, c));
    }
    return out;
}

// Pixels of palette index `colour` with left <= x <= right, top <= y <= bottom.
inline int countPixels(const platform::ScreenImage& image, int colour, int left, int top, int right,
                       int bottom) {
    int count = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            count += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

inline int countPixels(const platform::ScreenImage& image, int colour) {
    return countPixels(image, colour, 0, 0, platform::kScreenWidth - 1,
                       platform::kScreenHeight - 1);
}

// The pixel rectangle of text cells: rows `row` to `lastRow`, columns
// `column` to `lastColumn`, all 1-based.
struct CellRect {
    int left, top, right, bottom;
};
inline CellRect cellRect(int row, int column, int lastRow, int lastColumn) {
    return CellRect{8 * (column - 1), 16 * (row - 1), 8 * lastColumn - 1, 16 * lastRow - 1};
}
inline CellRect cellRect(int row, int column) {
    return cellRect(row, column, row, column);
}

inline int countPixels(const platform::ScreenImage& image, int colour, const CellRect& r) {
    return countPixels(image, colour, r.left, r.top, r.right, r.bottom);
}

}  // namespace daywell::testing

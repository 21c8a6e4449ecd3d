// A scripted keyboard that remembers what the display showed at every
// keyboard wait; testing/screen_reader.hpp reads what it kept.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "devices/devices.hpp"
#include "devices/keys.hpp"
#include "testing/memory_devices.hpp"

namespace daywell::testing {

// The pixels of one text cell.
inline constexpr int kPixelsPerCell = devices::kCellWidth * devices::kCellHeight;

// What the display showed when the program waited for a key: its record.
struct Wait {
    devices::ScreenRecord record;
    int beepsSoFar = 0;

    std::uint8_t cell(int row, int column) const { return record.character(row, column); }
    // `length` characters of `row` from `column` on.
    std::string text(int row, int column, int length) const {
        std::string out;
        for (int c = column; c < column + length; ++c) {
            out += static_cast<char>(cell(row, c));
        }
        return out;
    }
    std::string row(int r) const { return text(r, 1, devices::kTextColumns); }
};

// Gives its keys in order, then kEndOfInput, and keeps the display's last
// presented image at every read (the record always; whole images on request).
class WatchingKeyboard : public devices::Keyboard {
  public:
    WatchingKeyboard(const MemoryDisplay& display, const RecordingSpeaker& speaker)
        : display_(display), speaker_(speaker) {}

    void type(std::string_view keys) {
        for (const char c : keys) {
            keys_.push_back(static_cast<unsigned char>(c));
        }
    }
    void press(int code) { keys_.push_back(code); }

    int readKey() override {
        waits.push_back(Wait{display_.last.record, speaker_.beeps});
        if (keepImages) {
            images.push_back(display_.last);
        }
        if (keys_.empty()) {
            return devices::kEndOfInput;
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
    std::vector<devices::ScreenImage> images;

  private:
    const MemoryDisplay& display_;
    const RecordingSpeaker& speaker_;
    std::deque<int> keys_;
};

}  // namespace daywell::testing

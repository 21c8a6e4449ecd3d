#include "testing/memory_devices.hpp"

#include <cstddef>
#include <cstring>

namespace daywell::testing {

bool MemoryDisplay::takeMode() {
    if (refuseMode) {
        return false;
    }
    ++modeTaken;
    inMode = true;
    return true;
}

void MemoryDisplay::present(const ScreenImage& image) {
    // Another image than last time: all of it.
    const std::uint32_t rows = &image == shown_ ? image.changedRows : ScreenImage::kEveryRow;
    constexpr std::size_t kRowPixels = std::size_t{devices::kScreenWidth} * devices::kCellHeight;
    // Of the rows marked, those drawn again just as they were are left as they are.
    std::uint32_t taken = 0;
    for (int row = 0; row < devices::kTextRows; ++row) {
        std::uint8_t* const kept = &last.pixels[row * kRowPixels];
        const std::uint8_t* const shown = &image.pixels[row * kRowPixels];
        if ((rows >> row & 1) != 0 && std::memcmp(kept, shown, kRowPixels) != 0) {
            std::memcpy(kept, shown, kRowPixels);
            taken |= std::uint32_t{1} << row;
        }
    }
    last.cells = image.cells;
    last.palette = image.palette;
    last.changedRows = taken;
    rowsTaken |= taken;
    shown_ = &image;
    ++presented;
}

void MemoryDisplay::giveBack() {
    if (inMode) {
        ++givenBack;
        inMode = false;
    }
}

int ScriptedKeyboard::readKey() {
    ++reads;
    if (pending.empty()) {
        return devices::kEndOfInput;
    }
    const int key = pending.front();
    pending.pop_front();
    return key;
}

void ScriptedKeyboard::type(std::string_view keys) {
    for (const char c : keys) {
        pending.push_back(static_cast<unsigned char>(c));
    }
}

bool SettableClock::setDate(const calendar::DateParts& date) {
    if (refuseAll) {
        return false;
    }
    if (!beforeFirstCorrection_) {
        beforeFirstCorrection_ = today;
    }
    today = date;
    written.push_back(date);
    return true;
}

void SettableClock::restoreDate() {
    if (beforeFirstCorrection_) {
        const calendar::DateParts saved = *beforeFirstCorrection_;
        setDate(saved);
        beforeFirstCorrection_.reset();
    }
}

}  // namespace daywell::testing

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

namespace {

constexpr std::size_t kRowPixels = std::size_t{devices::kScreenWidth} * devices::kCellHeight;
static_assert(kRowPixels % 256 == 0);

// Whether one row of pixels kept differs from the row shown, 256 bytes at a
// time. The fuzzers run this at every present over every marked row: it is
// left out of the sanitizers' checks of each load and pointer step (it reads
// two whole rows of fixed-size images, nothing else) and of the fuzzer's
// coverage (its comparisons are of pixels, not of the program's paths), and
// calls no memcmp, whose interceptors would look at the shadow of every byte
// compared and hand the bytes to the fuzzer's comparison tracing.
#if defined(__clang__)
__attribute__((no_sanitize("address", "undefined", "coverage")))
#elif defined(__GNUC__)
__attribute__((no_sanitize("address", "undefined")))
#endif
bool rowDiffers(const std::uint8_t* kept, const std::uint8_t* shown) {
    for (std::size_t at = 0; at < kRowPixels; at += 256) {
        std::uint64_t differ = 0;
        for (std::size_t i = 0; i < 256; i += 8) {
            std::uint64_t a = 0;
            std::uint64_t b = 0;
            __builtin_memcpy(&a, kept + at + i, sizeof a);
            __builtin_memcpy(&b, shown + at + i, sizeof b);
            differ |= a ^ b;
        }
        if (differ != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

void MemoryDisplay::present(const ScreenImage& image) {
    const std::uint32_t rows = image.rowsToTake(shown_);
    // Of the rows marked, those drawn again just as they were are left as they are.
    std::uint32_t taken = 0;
    for (int row = 0; row < devices::kTextRows; ++row) {
        std::uint8_t* const kept = &last.pixels[row * kRowPixels];
        const std::uint8_t* const shown = &image.pixels[row * kRowPixels];
        if ((rows >> row & 1) != 0 && rowDiffers(kept, shown)) {
            std::memcpy(kept, shown, kRowPixels);
            taken |= std::uint32_t{1} << row;
        }
    }
    last.record = image.record;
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

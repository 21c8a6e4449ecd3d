#include "testing/memory_devices.hpp"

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
    last = image;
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

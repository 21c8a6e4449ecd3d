/*
 * Devices that work on plain members: refusals and keys are set beforehand, and the counts, the
 * last image and the dates written are read afterwards.
 */
#include "platform/memory_devices.hpp"

namespace daywell::platform {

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
    // A second call, or one after a refused takeMode, counts nothing.
    if (inMode) {
        ++givenBack;
        inMode = false;
    }
}

int ScriptedKeyboard::readKey() {
    ++reads;
    if (pending.empty()) {
        return kEndOfInput;
    }
    const int key = pending.front();
    pending.pop_front();
    return key;
}

void ScriptedKeyboard::type(std::string_view keys) {
    for (const char c : keys) {
        // Where char is signed, the byte 0xE9 would otherwise become a negative key code instead
        // of 233.
        pending.push_back(static_cast<unsigned char>(c));
    }
}

bool SettableClock::setDate(const CalendarDate& date) {
    if (refuseAll) {
        return false;
    }
    today = date;
    written.push_back(date);
    return true;
}

}  // namespace daywell::platform

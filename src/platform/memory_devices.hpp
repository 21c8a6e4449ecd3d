// In-memory devices: the whole program runs against them in tests and in the
// daywell-snap tool, with keys scripted, the date settable and beeps recorded.
#pragma once

#include <deque>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/devices.hpp"

namespace daywell::platform {

// Keeps the last image presented, and counts what happened to it.
class MemoryDisplay : public Display {
  public:
    bool takeMode() override;
    void present(const ScreenImage& image) override;
    void giveBack() override;

    bool refuseMode = false;  // set to make takeMode fail
    int modeTaken = 0;        // takeMode calls that succeeded
    int givenBack = 0;        // giveBack calls after a successful takeMode
    int presented = 0;
    bool inMode = false;
    ScreenImage last;  // the last image presented
};

// Gives its keys in order, then kEndOfInput for ever.
class ScriptedKeyboard : public Keyboard {
  public:
    ScriptedKeyboard() = default;
    explicit ScriptedKeyboard(std::string_view keys) { type(keys); }

    int readKey() override;

    void type(std::string_view keys);  // each character one keystroke
    void press(int code) { pending.push_back(code); }
    std::size_t remaining() const { return pending.size(); }
    int reads = 0;  // readKey calls, the last one included

  private:
    std::deque<int> pending;
};

// Counts its beeps; the pause is not kept.
class RecordingSpeaker : public Speaker {
  public:
    void beep() override { ++beeps; }
    int beeps = 0;
};

// A clock that holds a date and keeps the history of what was set.
class SettableClock : public Clock {
  public:
    explicit SettableClock(CalendarDate today) : today(today) {}

    CalendarDate readDate() override { return today; }
    bool setDate(const CalendarDate& date) override;

    CalendarDate today;
    bool refuseAll = false;             // set to make the platform refuse every date
    std::vector<CalendarDate> written;  // every date set, in order
};

}  // namespace daywell::platform

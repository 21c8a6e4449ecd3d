// In-memory devices: the whole program runs against them in tests and in the
// daywell-snap tool, with keys scripted, the date settable and beeps recorded.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "devices/devices.hpp"
#include "devices/keys.hpp"

namespace daywell::testing {

using devices::Clock;
using devices::Display;
using devices::Keyboard;
using devices::ScreenImage;
using devices::Speaker;

// Keeps the last image presented, and counts what happened to it. Of an image
// it was shown before, it takes again only the pixels of the rows the image
// marks as changed (ScreenImage::changedRows) that differ from its copy, and
// the record and palette whole.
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
    // The rows whose pixels present took, being different from those kept,
    // since a reader of `last` last set this to 0 (every row at first).
    std::uint32_t rowsTaken = ScreenImage::kEveryRow;

  private:
    const ScreenImage* shown_ = nullptr;  // the image presented last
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

// A clock that holds a date and keeps the history of what was set. Its
// restoreDate sets the date it held before the first accepted setDate again,
// as a machine's clock would be set back.
class SettableClock : public Clock {
  public:
    explicit SettableClock(calendar::DateParts today) : today(today) {}

    calendar::DateParts readDate() override { return today; }
    bool setDate(const calendar::DateParts& date) override;
    void restoreDate() override;

    calendar::DateParts today;
    bool refuseAll = false;                    // set to make the platform refuse every date
    std::vector<calendar::DateParts> written;  // every date set, in order, restoreDate's too

  private:
    std::optional<calendar::DateParts> beforeFirstCorrection_;
};

}  // namespace daywell::testing

// A clock that keeps its corrections inside the process: today's date, from
// a source of it, plus an offset in whole days, so that a corrected date
// moves on at midnight as the source's date does. Nothing outside is touched.
// It serves the program (the machine's local date, system_clock.hpp) and the
// browser's page (the browser's local date, frontends/web), so it is standard
// C++ on the core alone and is built for WebAssembly too.
#pragma once

#include "calendar/dates.hpp"
#include "devices/devices.hpp"

namespace daywell::services {

// Where a clock's today comes from.
class TodaySource {
  public:
    virtual ~TodaySource() = default;
    virtual calendar::DateParts today() = 0;
};

class OffsetClock : public devices::Clock {
  public:
    explicit OffsetClock(TodaySource& source) : source_(source) {}

    calendar::DateParts readDate() override;
    // Always accepted: the offset becomes the days from the source's today to
    // `date`.
    bool setDate(const calendar::DateParts& date) override;
    // Drops the offset: the source's date is today again.
    void restoreDate() override;

    int offsetDays() const { return offsetDays_; }

  private:
    TodaySource& source_;
    int offsetDays_ = 0;
};

}  // namespace daywell::services

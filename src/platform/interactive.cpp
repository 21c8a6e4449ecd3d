/*
 * Picks a front end, joins its display, keyboard and speaker with a clock held in memory, runs the
 * program on them and turns the way it ended into an exit status. The window is tried before the
 * terminal, which takes over when no window opens, unless the options name one of the two.
 */
#include "platform/interactive.hpp"

#include <iostream>
#include <memory>
#include <string>

#include "platform/front_ends.hpp"
#include "platform/local_date.hpp"
#include "program/driver.hpp"

namespace daywell::platform {

namespace {

constexpr int kNoScreen = 1;

// A correction kept inside the process (placeholder until the clock module).
class ProcessClock : public Clock {
public:
    CalendarDate readDate() override { return set_ ? date_ : localToday(); }
    bool setDate(const CalendarDate& date) override {
        date_ = date;
        set_ = true;
        return true;
    }
    // The date passed in is not needed: once the correction is dropped, readDate follows the
    // machine's date again, past midnight too.
    void restoreDate(const CalendarDate&) override { set_ = false; }

private:
    CalendarDate date_;
    bool set_ = false;
};

}  // namespace

int runInteractive(const InteractiveOptions& options) {
    std::string reason;
    std::unique_ptr<FrontEnd> frontEnd;
    // A window asked for by name is tried even where no display is reachable, so that
    // openWindowFrontEnd gives the reason reported below.
    if (options.frontEnd != FrontEndChoice::terminal &&
        (options.frontEnd == FrontEndChoice::window || graphicalDisplayReachable())) {
        frontEnd = openWindowFrontEnd(reason);
    }
    if (!frontEnd && options.frontEnd != FrontEndChoice::window) {
        frontEnd = openTerminalFrontEnd(reason);
    }
    if (!frontEnd) {
        std::cerr << program::errorReport(program::kModeStep) << '\n'
                  << "daywell: " << reason << '\n';
        return kNoScreen;
    }
    ProcessClock clock;
    const Devices devices{frontEnd->display(), frontEnd->keyboard(), frontEnd->speaker(), clock};
    const program::ProgramEnd end = program::runProgram(devices);
    if (end.reason == program::EndReason::displayFailed) {
        std::cerr << program::errorReport(end.failingStep) << '\n';
        return kNoScreen;
    }
    return 0;
}

}  // namespace daywell::platform

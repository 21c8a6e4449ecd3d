#include "app/interactive.hpp"

#include <memory>
#include <string>
#include <utility>

#include "answer/texts.hpp"
#include "calendar/date_text.hpp"
#include "frontends/front_end.hpp"
#include "frontends/line/line_front_end.hpp"
#include "frontends/terminal/open_terminal.hpp"
#include "frontends/window/open_window.hpp"
#include "program/driver.hpp"
#include "services/clock/system_clock.hpp"
#include "services/result.hpp"
#include "services/signals.hpp"

namespace daywell::app {

using services::Failure;
using services::OffsetClock;
using services::Result;
using services::SystemClock;

namespace {

constexpr int kNoScreen = 1;
constexpr int kInputEnded = 1;
constexpr int kClockNotWritable = 2;
constexpr int kSignalStatusBase = 128;

// A front end opened, and whether its keys come from an input that can end
// (the lines' and the terminal's), rather than from a window a user closes.
struct OpenedFrontEnd {
    std::unique_ptr<frontends::FrontEnd> frontEnd;
    bool inputCanEnd = true;
};

// The front end the options ask for: the lines for --line (they open on any
// input and output); else the window where wanted and possible (it opens only
// where a graphical display is reachable), the terminal otherwise (unless only
// the window was asked for). When none opens, the error is why, a line for
// each front end tried, each line ended.
Result<OpenedFrontEnd> openFrontEnd(FrontEndChoice choice) {
    if (choice == FrontEndChoice::line) {
        return OpenedFrontEnd{frontends::openLineFrontEnd()};
    }
    std::string reasons;
    if (choice != FrontEndChoice::terminal) {
        auto window = frontends::openWindowFrontEnd();
        if (window) {
            return OpenedFrontEnd{std::move(*window), false};
        }
        reasons += "daywell: no window: " + window.error() + '\n';
    }
    if (choice != FrontEndChoice::window) {
        auto terminal = frontends::openTerminalFrontEnd();
        if (terminal) {
            return OpenedFrontEnd{std::move(*terminal)};
        }
        reasons += "daywell: no terminal: " + terminal.error() + '\n';
    }
    return Failure{reasons};
}

// Why a run whose input ended before its results did not finish.
std::string inputEndedText(program::Waiting waiting) {
    switch (waiting) {
        case program::Waiting::answer:
            return "the input ended before today's date was confirmed";
        case program::Waiting::todaysDate:
            return "the input ended before today's date was given";
        case program::Waiting::sobrietyDate:
            return "the input ended before the sobriety date was given";
        case program::Waiting::resultsKey:
            break;
    }
    return {};
}

}  // namespace

Result<int> runInteractive(const InteractiveOptions& options) {
    if (options.setSystemClock && !services::clockPrivilegeHeld()) {
        return Failure{
            "--set-system-clock needs the CAP_SYS_TIME privilege to write the "
            "machine's clock, and this process does not have it",
            kClockNotWritable};
    }
    if (const auto prepared = services::installTerminationHandlers(); !prepared) {
        return Failure{prepared.error(), kNoScreen};
    }
    auto opened = openFrontEnd(options.frontEnd);
    if (!opened) {
        return Failure{std::string(program::kDisplayFailedReport) + '\n' + opened.error() +
                           "daywell: --line shows Daywell as plain lines on any input and output\n",
                       kNoScreen, true};
    }
    const std::unique_ptr<frontends::FrontEnd> frontEnd = std::move(opened->frontEnd);

    services::MachineToday machineToday(services::machineRealtime());
    OffsetClock offsetClock(machineToday);
    SystemClock systemClock(services::machineRealtime());
    devices::Clock& clock =
        options.setSystemClock ? static_cast<devices::Clock&>(systemClock) : offsetClock;
    const devices::Devices devices{frontEnd->display(), frontEnd->keyboard(), frontEnd->speaker(),
                                   clock};
    // Ends with the correction undone (except after a display failure) and the
    // display given back, whichever way it ends.
    const program::ProgramEnd end =
        program::runProgram(devices, program::ProgramStart{options.sobrietyDate});

    // A clock that could not be put back is said whatever else ended the run,
    // after the front end's own failure if there was one.
    std::string clockNotBack;
    if (options.setSystemClock && !systemClock.restored()) {
        clockNotBack = "could not put the machine's clock back to " +
                       calendar::formatDate(systemClock.restoreTarget()) + ": " +
                       systemClock.restored().error();
    }
    if (const char* failure = frontEnd->failure(); failure != nullptr) {
        // The run has ended as after any failure, the display given back. The
        // module's words, with nothing in them a terminal obeys.
        const std::string said = answer::shownText(failure);
        if (clockNotBack.empty()) {
            return Failure{said, kNoScreen};
        }
        return Failure{"daywell: " + said + "\ndaywell: " + clockNotBack + '\n', kClockNotWritable,
                       true};
    }
    if (end.reason == program::EndReason::displayFailed) {
        return Failure{std::string(program::kDisplayFailedReport) + '\n', kNoScreen, true};
    }
    if (!clockNotBack.empty()) {
        return Failure{clockNotBack, kClockNotWritable};
    }
    if (const int signal = services::terminationSignal(); signal != 0) {
        return kSignalStatusBase + signal;
    }
    if (end.reason == program::EndReason::keyboardEnded &&
        end.waiting != program::Waiting::resultsKey && opened->inputCanEnd) {
        return Failure{inputEndedText(end.waiting), kInputEnded};
    }
    return 0;
}

}  // namespace daywell::app

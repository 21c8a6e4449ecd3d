#include "app/interactive.hpp"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "app/output.hpp"
#include "calendar/date_text.hpp"
#include "frontends/front_end.hpp"
#include "frontends/line/line_front_end.hpp"
#include "frontends/terminal/open_terminal.hpp"
#include "frontends/window/open_window.hpp"
#include "program/driver.hpp"
#include "services/clock/system_clock.hpp"
#include "services/signals.hpp"

namespace daywell::app {

using services::OffsetClock;
using services::SystemClock;

namespace {

constexpr int kNoScreen = 1;
constexpr int kClockNotWritable = 2;
constexpr int kSignalStatusBase = 128;

// The front end the options ask for: the lines for --line (they open on any
// input and output); else the window where wanted and possible (it opens only
// where a graphical display is reachable), the terminal otherwise (unless only
// the window was asked for). Nothing when none opens; `reasons` then says why.
std::unique_ptr<devices::FrontEnd> openFrontEnd(FrontEndChoice choice, std::string& reasons) {
    if (choice == FrontEndChoice::line) {
        return frontends::openLineFrontEnd();
    }
    std::unique_ptr<devices::FrontEnd> frontEnd;
    std::string reason;
    if (choice != FrontEndChoice::terminal) {
        frontEnd = frontends::openWindowFrontEnd(reason);
        if (!frontEnd) {
            reasons += "daywell: no window: " + reason + '\n';
        }
    }
    if (!frontEnd && choice != FrontEndChoice::window) {
        frontEnd = frontends::openTerminalFrontEnd(reason);
        if (!frontEnd) {
            reasons += "daywell: no terminal: " + reason + '\n';
        }
    }
    return frontEnd;
}

}  // namespace

int runInteractive(const InteractiveOptions& options) {
    if (options.setSystemClock && !services::clockPrivilegeHeld()) {
        reportError(
            "--set-system-clock needs the CAP_SYS_TIME privilege to write the "
            "machine's clock, and this process does not have it");
        return kClockNotWritable;
    }
    if (!services::installTerminationHandlers()) {
        reportError(std::string("cannot prepare for signals: ") + std::strerror(errno));
        return kNoScreen;
    }
    std::string reasons;
    const std::unique_ptr<devices::FrontEnd> frontEnd = openFrontEnd(options.frontEnd, reasons);
    if (!frontEnd) {
        writeAll(2, program::errorReport(program::kModeStep) + '\n' + reasons +
                        "daywell: --line shows Daywell as plain lines on any input and output\n");
        return kNoScreen;
    }

    OffsetClock offsetClock(services::machineRealtime());
    SystemClock systemClock(services::machineRealtime());
    devices::Clock& clock =
        options.setSystemClock ? static_cast<devices::Clock&>(systemClock) : offsetClock;
    const devices::Devices devices{frontEnd->display(), frontEnd->keyboard(), frontEnd->speaker(),
                                   clock};
    // Ends with the correction undone (except after a display failure) and the
    // display given back, whichever way it ends.
    const program::ProgramEnd end = program::runProgram(devices);

    if (const char* failure = frontEnd->failure(); failure != nullptr) {
        reportError(failure);  // the run has ended as after any failure, the display given back
        return kNoScreen;
    }
    if (end.reason == program::EndReason::displayFailed) {
        writeAll(2, program::errorReport(end.failingStep) + '\n');
        return kNoScreen;
    }
    if (options.setSystemClock && systemClock.restoreFailed()) {
        reportError("could not put the machine's clock back to " +
                    calendar::formatDate(systemClock.restoreTarget()) + ": " +
                    std::strerror(systemClock.restoreError()));
        return kClockNotWritable;
    }
    if (const int signal = services::terminationSignal(); signal != 0) {
        return kSignalStatusBase + signal;
    }
    return 0;
}

}  // namespace daywell::app

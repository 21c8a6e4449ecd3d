// daywell: how long you have been sober.
//
//   daywell                       the interactive program
//   daywell --line                the interactive program as plain lines
//   daywell --print MM-DD-YYYY    the answer as lines of text
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "app/build_config.hpp"
#include "app/interactive.hpp"
#include "platform/clock/local_date.hpp"
#include "program/print_answer.hpp"

namespace {

constexpr int kUsageError = 2;

constexpr std::string_view kUsage =
    "Usage: daywell [--terminal | --window | --line] [--set-system-clock]\n"
    "       daywell --print MM-DD-YYYY\n"
    "\n"
    "Tells you how long you have been sober: in years, months and days, and as\n"
    "totals of days, hours, minutes and seconds.\n"
    "\n"
    "Options:\n"
    "  --terminal          show Daywell in this terminal\n"
    "  --window            show Daywell in a window (the default where a\n"
    "                      graphical display is reachable)\n"
    "  --line              show Daywell as plain lines of text on standard input\n"
    "                      and output, for screen readers and braille displays\n"
    "  --set-system-clock  write a corrected today's date to the machine's clock\n"
    "                      (needs the CAP_SYS_TIME privilege); without it the\n"
    "                      correction stays inside Daywell\n"
    "  --print MM-DD-YYYY  print the answer for this sobriety date and exit\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Exit status: 0 when done, 1 when no screen can be shown, 2 for bad usage, a\n"
    "sobriety date that cannot be used or a machine's clock that cannot be written\n"
    "(--set-system-clock), 128 + N when ended by signal N.\n";

int usageError(const std::string& message) {
    std::cerr << "daywell: " << message << "\nTry 'daywell --help' for more information.\n";
    return kUsageError;
}

int printMode(std::string_view sobrietyText) {
    const auto answer =
        daywell::program::printAnswer(sobrietyText, daywell::platform::localToday());
    if (!answer.ok) {
        std::cerr << "daywell: " << answer.error << '\n';
        return kUsageError;
    }
    std::string out;
    for (const std::string& line : answer.lines) {
        out += line;
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int run(int argc, char** argv) {
    using daywell::app::FrontEndChoice;
    daywell::app::InteractiveOptions options;
    bool frontEndGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--version") {
            std::cout << "daywell " << daywell::app::kVersion << '\n';
            return 0;
        }
        if (arg == "--print") {
            if (i + 1 >= argc) {
                return usageError("--print needs a sobriety date, as MM-DD-YYYY");
            }
            if (argc != 3 || i != 1) {
                return usageError("--print takes the sobriety date and no other option");
            }
            return printMode(argv[i + 1]);
        }
        if (arg == "--terminal" || arg == "--window" || arg == "--line") {
            const auto choice = arg == "--terminal" ? FrontEndChoice::terminal
                                : arg == "--window" ? FrontEndChoice::window
                                                    : FrontEndChoice::line;
            if (frontEndGiven && options.frontEnd != choice) {
                return usageError("--terminal, --window and --line exclude each other");
            }
            options.frontEnd = choice;
            frontEndGiven = true;
            continue;
        }
        if (arg == "--set-system-clock") {
            options.setSystemClock = true;
            continue;
        }
        return usageError("unknown option '" + std::string(arg) + "'");
    }
    return daywell::app::runInteractive(options);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& failure) {
        // The program has already undone its correction and given the display back.
        std::cerr << "daywell: " << failure.what() << '\n';
        return 1;
    }
}

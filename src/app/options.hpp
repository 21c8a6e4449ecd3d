// The command line, read the GNU way with getopt_long: `--print=DATE` and
// `--print DATE`, `--`, `-h`, `-V`, unambiguous abbreviations, and usage
// errors worded as GNU programs word them, every echoed argument quoted.
#pragma once

#include <optional>
#include <string>

#include "app/interactive.hpp"
#include "services/result.hpp"

namespace daywell::app {

enum class Mode {
    interactive,  // the screens
    print,        // --print: the answer without the screens
    remember,     // --remember DATE
    forget,       // --forget
    help,
    version,
};

enum class PrintFormat { text, line, days, json, ics, png };

struct Options {
    Mode mode = Mode::interactive;
    InteractiveOptions interactive;    // the front end and the clock
    std::optional<std::string> date;   // --print's (when given) or --remember's date
    std::optional<std::string> today;  // --today
    PrintFormat format = PrintFormat::text;
    std::optional<std::string> output;  // --output FILE
    int scale = 1;                      // --scale N
};

// The options given, or the usage error (without "daywell: ").
services::Result<Options> parseOptions(int argc, char** argv);

}  // namespace daywell::app

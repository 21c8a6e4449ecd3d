// The command line, read the GNU way with getopt_long: `--print=DATE` and
// `--print DATE`, `--`, `-h`, `-V`, unambiguous abbreviations, and usage
// errors worded as GNU programs word them, every echoed argument quoted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/interactive.hpp"
#include "services/result.hpp"

namespace daywell::app {

enum class Mode {
    interactive,  // the screens
    print,        // --print: the answer without the screens
    remember,     // --remember DATE
    forget,       // --forget
    restart,      // --restart [DATE]
    history,      // --history
    show,         // --show [DATE]: the screens, at the results screen
    exportStore,  // --export [FILE]
    importStore,  // --import FILE
    help,
    version,
};

enum class PrintFormat { text, line, days, json, ics, png };

struct Options {
    Mode mode = Mode::interactive;
    InteractiveOptions interactive;    // the front end and the clock
    std::optional<std::string> date;   // the date given to --print, --remember, --restart or --show
    std::optional<std::string> today;  // --today
    PrintFormat format = PrintFormat::text;
    std::optional<std::string> output;  // --output FILE
    int scale = 1;                      // --scale N
    std::optional<std::string> name;    // --name NAME: a counter other than the unnamed one
    bool all = false;                   // --print --all
    std::optional<std::string> note;    // --restart's --note TEXT
    std::optional<std::string> perDay;  // --remember's --per-day "AMOUNT [UNIT]"
    std::optional<std::string> file;    // --export's (when given) or --import's file
};

// Why a text given to --name is no counter's name, worded for the message
// after "invalid name ... for '--name': "; empty when it is one. A name is 1
// to 40 characters (code points): letters of any script, digits, spaces, '-'
// and '_'.
std::string nameFault(std::string_view name);

// The options given, or the usage error (without "daywell: ").
services::Result<Options> parseOptions(int argc, char** argv);

}  // namespace daywell::app

/*
 * Turns the command line into Options or into the text of one refusal. parseOptions lets
 * getopt_long scan the words and notes in Given which kinds of option it met. Only after the scan
 * does it take --print's operand and check which options go together, so their order on the
 * command line does not matter. getopt_long keeps its state in globals, so two parses must not run
 * at the same time.
 */
#include "app/options.hpp"

#include <getopt.h>

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/output.hpp"
#include "services/png/png_image.hpp"

namespace daywell::app {

using services::Failure;
using services::Result;

namespace {

// getopt_long's codes for the options without a short form.
enum Code : int {
    // Starts above the range of a char, so that no code here equals a short option's letter. Help
    // and version use their letters as codes, which makes -h and --help arrive alike.
    kTerminal = 256,
    kWindow,
    kLine,
    kSetSystemClock,
    kPrint,
    kToday,
    kFormat,
    kOutput,
    kScale,
    kRemember,
    kForget,
    kHelp = 'h',
    kVersion = 'V',
};

// The front ends an option can choose, which exclude each other; a new front
// end is one more code above, one more row here and one in kLongOptions.
struct FrontEndOption {
    int code;
    const char* name;
    FrontEndChoice choice;
};
constexpr std::array kFrontEnds = {
    FrontEndOption{kTerminal, "terminal", FrontEndChoice::terminal},
    FrontEndOption{kWindow, "window", FrontEndChoice::window},
    FrontEndOption{kLine, "line", FrontEndChoice::line},
};

// Gives nullptr for the other codes, '?' and ':' included, which parseOptions then handles in its
// switch.
const FrontEndOption* findFrontEnd(int code) {
    for (const FrontEndOption& frontEnd : kFrontEnds) {
        if (frontEnd.code == code) {
            return &frontEnd;
        }
    }
    return nullptr;
}

const option kLongOptions[] = {
    // The interactive program: a front end (kFrontEnds), and the clock.
    {"terminal", no_argument, nullptr, kTerminal},
    {"window", no_argument, nullptr, kWindow},
    {"line", no_argument, nullptr, kLine},
    {"set-system-clock", no_argument, nullptr, kSetSystemClock},
    // The answer without the screens.
    {"print", optional_argument, nullptr, kPrint},
    {"today", required_argument, nullptr, kToday},
    {"format", required_argument, nullptr, kFormat},
    {"output", required_argument, nullptr, kOutput},
    {"scale", required_argument, nullptr, kScale},
    // The remembered date.
    {"remember", required_argument, nullptr, kRemember},
    {"forget", no_argument, nullptr, kForget},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};
// The leading colon makes getopt_long return ':' for a missing argument instead of '?', so the two
// refusals can be told apart.
constexpr const char* kShortOptions = ":hV";

// The refusal of an unknown --format spells these words out again, so a new row changes that
// message and the array's size as well.
constexpr std::array<std::pair<std::string_view, PrintFormat>, 6> kFormats = {{
    {"text", PrintFormat::text},
    {"line", PrintFormat::line},
    {"days", PrintFormat::days},
    {"json", PrintFormat::json},
    {"ics", PrintFormat::ics},
    {"png", PrintFormat::png},
}};

// Empty for a code that no long option has. The last entry of kLongOptions has a null name and
// must be skipped.
std::string longName(int code) {
    for (const option& entry : kLongOptions) {
        if (entry.name != nullptr && entry.val == code) {
            return std::string("--") + entry.name;
        }
    }
    return {};
}

// getopt_long's refusal of `argument`, worded as glibc words it.
std::string refusal(std::string_view argument, int code) {
    // The code is optopt, which is 0 when a long name is unknown or ambiguous. For --line=x it is
    // kLine, and for an unknown -x it is 'x'.
    if (code != 0) {
        // A long option given an argument it takes none of. In a cluster of
        // short options getopt_long has not yet passed the argument, so
        // `argument` is the one before it: a code that names no long option
        // is a short option's.
        if (argument.substr(0, 2) == "--" && !longName(code).empty()) {
            return "option " + quoted(longName(code)) + " doesn't allow an argument";
        }
        std::string text = "invalid option -- " + quoted(std::string(1, static_cast<char>(code)));
        // A word such as -5 is scanned as a short option, so a digit here may be a date meant as
        // an operand.
        if (code >= '0' && code <= '9') {
            text += " (a DATE that begins with '-' is given as --print=DATE)";
        }
        return text;
    }
    // Repeats the prefix match to find why the name was refused: --fo=x is cut to fo, which begins
    // both --format and --forget, so it is ambiguous. With fewer than two candidates the name is
    // unrecognized.
    std::string_view name = argument.substr(2);
    name = name.substr(0, name.find('='));
    std::vector<std::string> candidates;
    for (const option& entry : kLongOptions) {
        if (entry.name != nullptr && std::string_view(entry.name).substr(0, name.size()) == name) {
            candidates.push_back(std::string("--") + entry.name);
        }
    }
    if (argument.substr(0, 2) == "--" && candidates.size() > 1) {
        std::string text = "option " + quoted(argument) + " is ambiguous; possibilities:";
        for (const std::string& candidate : candidates) {
            text += ' ' + quoted(candidate);
        }
        return text;
    }
    return "unrecognized option " + quoted(argument);
}

// What the scan met, kept for the checks after it. The strings hold option names, so that a
// refusal can say which option was in the way.
struct Given {
    std::string frontEnd;     // the front-end option given, if any
    std::string interactive;  // the first option of the interactive program given
    std::string mode;         // the option that chose a mode other than the screens
    std::string printOnly;    // the first option that goes with --print only, --today aside
    bool today = false;
    bool scale = false;
};

Result<void> setMode(Options& options, Given& given, Mode mode, const std::string& name) {
    // The same option given twice passes; --print with --forget does not.
    if (!given.mode.empty() && given.mode != name) {
        return Failure{given.mode + " and " + name + " exclude each other"};
    }
    given.mode = name;
    options.mode = mode;
    return {};
}

}  // namespace

Result<Options> parseOptions(int argc, char** argv) {
    Options options;
    Given given;
    bool printDateGiven = false;

    // Keeps getopt_long from printing its own messages, since refusals are returned to the caller
    // instead.
    opterr = 0;
    optind = 0;  // a fresh scan, also when called again
    for (;;) {
        const int code = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
        if (code == -1) {
            break;
        }
        const std::string name = longName(code);
        if (const FrontEndOption* frontEnd = findFrontEnd(code); frontEnd != nullptr) {
            // Repeating one front end is allowed, but two different ones are refused at the
            // second.
            if (!given.frontEnd.empty() && given.frontEnd != name) {
                return Failure{given.frontEnd + " and " + name + " exclude each other"};
            }
            given.frontEnd = name;
            options.interactive.frontEnd = frontEnd->choice;
            if (given.interactive.empty()) {
                given.interactive = name;
            }
            continue;
        }
        switch (code) {
            case kHelp:
            case kVersion:
                options.mode = code == kHelp ? Mode::help : Mode::version;
                // Returns at once, so later words are not read and the checks below are skipped:
                // --line --help shows the help. A bad option before it has already been refused.
                return options;
            case kSetSystemClock:
                options.interactive.setSystemClock = true;
                if (given.interactive.empty()) {
                    given.interactive = name;
                }
                break;
            case kPrint:
                if (auto set = setMode(options, given, Mode::print, name); !set) {
                    return set.failure();
                }
                // An optional argument is seen only in the form --print=DATE. For --print DATE
                // optarg is null and the date stays behind as an operand.
                if (optarg != nullptr) {
                    options.date = optarg;
                    printDateGiven = true;
                }
                break;
            case kRemember:
                if (auto set = setMode(options, given, Mode::remember, name); !set) {
                    return set.failure();
                }
                options.date = optarg;
                break;
            case kForget:
                if (auto set = setMode(options, given, Mode::forget, name); !set) {
                    return set.failure();
                }
                break;
            case kToday:
                options.today = optarg;
                given.today = true;
                break;
            case kFormat: {
                bool known = false;
                for (const auto& [text, format] : kFormats) {
                    // Compares characters, not pointers, because text is a string_view. Unlike an
                    // option's name, a format cannot be shortened.
                    if (optarg == text) {
                        options.format = format;
                        known = true;
                    }
                }
                if (!known) {
                    return Failure{"invalid argument " + quoted(optarg) +
                                   " for '--format': it is text, line, days, json, ics or png"};
                }
                if (given.printOnly.empty()) {
                    given.printOnly = name;
                }
                break;
            }
            case kOutput:
                options.output = optarg;
                if (given.printOnly.empty()) {
                    given.printOnly = name;
                }
                break;
            case kScale: {
                // getopt_long gives --scale its argument, or refuses it (':').
                const std::string_view text = optarg != nullptr ? optarg : "";
                // Matching the text itself refuses 0, 07, +5, 11 and an empty argument without a
                // number being parsed. Below, 7 becomes '7' - '0' = 7.
                const bool single = text.size() == 1 && text[0] >= '1' && text[0] <= '9';
                const bool ten = text == "10";
                if (!single && !ten) {
                    return Failure{"invalid argument " + quoted(text) +
                                   " for '--scale': a whole number from 1 to " +
                                   std::to_string(services::kLargestPngScale)};
                }
                options.scale = ten ? 10 : text[0] - '0';
                given.scale = true;
                if (given.printOnly.empty()) {
                    given.printOnly = name;
                }
                break;
            }
            case ':':
                // The word last scanned is the option that lacks its argument; its dashes decide
                // between the long and the short wording.
                if (optind >= 1 && std::strncmp(argv[optind - 1], "--", 2) == 0) {
                    return Failure{"option " + quoted(longName(optopt)) + " requires an argument"};
                }
                return Failure{"option requires an argument -- " +
                               quoted(std::string(1, static_cast<char>(optopt)))};
            default:  // '?'
                return Failure{refusal(optind >= 1 ? argv[optind - 1] : "", optopt)};
        }
    }

    // What is left: --print's date when it was not given with "=".
    int operand = optind;
    // By default getopt_long moves operands behind the options, so in --print 2005-08-01
    // --format=json the date is found here. After --print=DATE an operand is not taken as a date
    // and is refused below.
    if (options.mode == Mode::print && !printDateGiven && operand < argc) {
        options.date = argv[operand++];
    }
    if (operand < argc) {
        return Failure{"extra operand " + quoted(argv[operand])};
    }
    // Needs the final mode, as --line may come before or after --print.
    if (options.mode != Mode::interactive && !given.interactive.empty()) {
        return Failure{given.interactive + " is for the screens; it does not go with " +
                       given.mode};
    }
    // --today also tells --remember which dates are not after today.
    if (given.today && options.mode != Mode::print && options.mode != Mode::remember) {
        return Failure{"--today goes with --print or --remember"};
    }
    if (!given.printOnly.empty() && options.mode != Mode::print) {
        return Failure{given.printOnly + " goes with --print"};
    }
    // Waits until here because --format may follow --scale. The flag records that the option was
    // given, whatever its number.
    if (given.scale && options.format != PrintFormat::png) {
        return Failure{"--scale goes with --format=png"};
    }
    return options;
}

}  // namespace daywell::app

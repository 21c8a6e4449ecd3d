#include "app/options.hpp"

#include <getopt.h>

#include <array>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/output.hpp"
#include "services/png/png_image.hpp"

namespace daywell::app {

using services::Failure;
using services::Result;

namespace {

// getopt_long's codes for the options without a short form.
enum Code : int {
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
    kName,
    kAll,
    kRestart,
    kNote,
    kHistory,
    kPerDay,
    kShow,
    kExport,
    kImport,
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

// The options that each set a mode of their own.
struct ModeOption {
    int code;
    Mode mode;
};
constexpr std::array kModeOptions = {
    ModeOption{kPrint, Mode::print},        ModeOption{kRemember, Mode::remember},
    ModeOption{kForget, Mode::forget},      ModeOption{kRestart, Mode::restart},
    ModeOption{kHistory, Mode::history},    ModeOption{kShow, Mode::show},
    ModeOption{kExport, Mode::exportStore}, ModeOption{kImport, Mode::importStore},
};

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
    // The kept counters.
    {"name", required_argument, nullptr, kName},
    {"all", no_argument, nullptr, kAll},
    {"restart", optional_argument, nullptr, kRestart},
    {"note", required_argument, nullptr, kNote},
    {"history", no_argument, nullptr, kHistory},
    {"per-day", required_argument, nullptr, kPerDay},
    {"show", optional_argument, nullptr, kShow},
    {"export", optional_argument, nullptr, kExport},
    {"import", required_argument, nullptr, kImport},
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

constexpr std::size_t kLongestName = 40;
constexpr std::size_t kLongestNote = 1000;

// The code point that starts `text` and its length in bytes; a length of 0
// for bytes that are not UTF-8 (an overlong form, a surrogate, past U+10FFFF).
std::pair<char32_t, std::size_t> firstCodePoint(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t point = 0;
    if (lead < 0x80) {
        return {lead, 1};
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return {0, 0};
    }
    if (text.size() < length) {
        return {0, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return {0, 0};
        }
        point = (point << 6) | (byte(i) & 0x3F);
    }
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return {0, 0};
    }
    return {point, length};
}

// The code points of a text, or none when it is not UTF-8.
std::optional<std::size_t> codePointCount(std::string_view text) {
    std::size_t count = 0;
    while (!text.empty()) {
        const std::size_t length = firstCodePoint(text).second;
        if (length == 0) {
            return std::nullopt;
        }
        text.remove_prefix(length);
        ++count;
    }
    return count;
}

// Checks --note's text: any UTF-8 text, up to kLongestNote characters.
Result<void> checkNote(std::string_view note) {
    const auto count = codePointCount(note);
    if (!count) {
        return Failure{"invalid argument " + quoted(note) + " for '--note': it is not UTF-8 text"};
    }
    if (*count > kLongestNote) {
        return Failure{"invalid argument for '--note': a note is at most " +
                       std::to_string(kLongestNote) + " characters, and this one has " +
                       std::to_string(*count)};
    }
    return {};
}

struct Given {
    std::string frontEnd;     // the front-end option given, if any
    std::string interactive;  // the first option of the interactive program given
    std::string mode;         // the option that chose a mode other than the screens
    std::string printOnly;    // the first option that goes with --print only, --today aside
    bool scale = false;       // --scale given, even as its default
    bool dateGiven = false;   // a date or file given to the mode with "="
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

// The long options there were before the kept counters: an abbreviation
// that named one of them alone (--p for --print, --h for --help, --r for
// --remember) still names it, though a later option begins the same way.
constexpr std::array<std::string_view, 13> kEarlierOptions = {
    "terminal", "window", "line",     "set-system-clock", "print", "today",   "format",
    "output",   "scale",  "remember", "forget",           "help",  "version",
};

const option* findLongOption(std::string_view name) {
    for (const option& entry : kLongOptions) {
        if (entry.name != nullptr && name == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

// The words of the command line, each abbreviation of one earlier option
// alone written out whole, before getopt_long reads them. The argument an
// option takes as the next word is passed over, and so is all after "--".
std::vector<std::string> withEarlierAbbreviations(int argc, char** argv) {
    std::vector<std::string> words(argv, argv + argc);
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string& word = words[i];
        if (word == "--") {
            break;
        }
        if (word.size() <= 2 || word.compare(0, 2, "--") != 0) {
            continue;
        }
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(2, equals == std::string::npos ? equals : equals - 2);
        const option* entry = findLongOption(name);
        if (entry == nullptr) {
            std::string_view only;
            int matches = 0;
            for (const std::string_view earlier : kEarlierOptions) {
                if (earlier.substr(0, name.size()) == name) {
                    only = earlier;
                    ++matches;
                }
            }
            if (matches != 1) {
                continue;
            }
            word = "--" + std::string(only) +
                   (equals == std::string::npos ? std::string() : word.substr(equals));
            entry = findLongOption(only);
        }
        if (entry->has_arg == required_argument && equals == std::string::npos) {
            ++i;  // the option's argument, whatever it looks like
        }
    }
    return words;
}

}  // namespace

std::string nameFault(std::string_view name) {
    // The letters and digits of every script, as the C library's own UTF-8
    // locale knows them, whatever the user's locale is.
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    std::size_t count = 0;
    for (std::string_view rest = name; !rest.empty(); ++count) {
        const auto [point, length] = firstCodePoint(rest);
        if (length == 0) {
            return "it is not UTF-8 text";
        }
        const std::string_view character = rest.substr(0, length);
        rest.remove_prefix(length);
        const auto wide = static_cast<wint_t>(point);
        const bool fits =
            point == ' ' || point == '-' || point == '_' || (point >= '0' && point <= '9') ||
            (utf8 != nullptr && (::iswalpha_l(wide, utf8) != 0 || ::iswalnum_l(wide, utf8) != 0));
        if (!fits) {
            return quoted(character) + " is not a letter, a digit, a space, '-' or '_'";
        }
    }
    if (count == 0 || count > kLongestName) {
        return "a name is 1 to " + std::to_string(kLongestName) + " characters, and this one has " +
               std::to_string(count);
    }
    return {};
}

Result<Options> parseOptions(int argc, char** givenArgv) {
    Options options;
    Given given;
    bool printDateGiven = false;

    std::vector<std::string> words = withEarlierAbbreviations(argc, givenArgv);
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1);
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    char** argv = pointers.data();

    opterr = 0;
    optind = 0;  // a fresh scan, also when called again
    for (;;) {
        const int code = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
        if (code == -1) {
            break;
        }
        const std::string name = longName(code);
        if (const FrontEndOption* frontEnd = findFrontEnd(code); frontEnd != nullptr) {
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
        for (const ModeOption& modeOption : kModeOptions) {
            if (modeOption.code == code) {
                if (auto set = setMode(options, given, modeOption.mode, name); !set) {
                    return set.failure();
                }
            }
        }
        switch (code) {
            case kHelp:
            case kVersion:
                options.mode = code == kHelp ? Mode::help : Mode::version;
                return options;
            case kSetSystemClock:
                options.interactive.setSystemClock = true;
                if (given.interactive.empty()) {
                    given.interactive = name;
                }
                break;
            case kPrint:
                if (optarg != nullptr) {
                    options.date = optarg;
                    printDateGiven = true;
                }
                break;
            case kRemember:
                options.date = optarg;
                break;
            case kRestart:
            case kShow:
            case kExport:
                if (optarg != nullptr) {
                    (code == kExport ? options.file : options.date) = optarg;
                    given.dateGiven = true;
                }
                break;
            case kImport:
                options.file = optarg;
                break;
            case kForget:
            case kHistory:
                break;  // the mode alone, set above
            case kName:
                if (const std::string why = nameFault(optarg); !why.empty()) {
                    return Failure{"invalid name " + quoted(optarg) + " for '--name': " + why};
                }
                options.name = optarg;
                break;
            case kAll:
                options.all = true;
                break;
            case kNote:
                if (const auto checked = checkNote(optarg); !checked) {
                    return checked.failure();
                }
                options.note = optarg;
                break;
            case kPerDay:
                options.perDay = optarg;
                break;
            case kToday:
                options.today = optarg;
                break;
            case kFormat: {
                bool known = false;
                for (const auto& [text, format] : kFormats) {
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
                if (optind >= 1 && std::strncmp(argv[optind - 1], "--", 2) == 0) {
                    return Failure{"option " + quoted(longName(optopt)) + " requires an argument"};
                }
                return Failure{"option requires an argument -- " +
                               quoted(std::string(1, static_cast<char>(optopt)))};
            default:  // '?'
                return Failure{refusal(optind >= 1 ? argv[optind - 1] : "", optopt)};
        }
    }

    // What is left: the date (or --export's file) of a mode that takes one,
    // when it was not given with "=".
    int operand = optind;
    if (options.mode == Mode::print && !printDateGiven && operand < argc) {
        options.date = argv[operand++];
    }
    const bool takesOperand = options.mode == Mode::restart || options.mode == Mode::show ||
                              options.mode == Mode::exportStore;
    if (takesOperand && !given.dateGiven && operand < argc) {
        (options.mode == Mode::exportStore ? options.file : options.date) = argv[operand++];
    }
    if (operand < argc) {
        return Failure{"extra operand " + quoted(argv[operand])};
    }
    if (options.mode != Mode::interactive && options.mode != Mode::show &&
        !given.interactive.empty()) {
        return Failure{given.interactive + " is for the screens; it does not go with " +
                       given.mode};
    }
    // --today also tells --remember which dates are not after today.
    const bool counted = options.mode == Mode::restart || options.mode == Mode::history;
    if (options.today && options.mode != Mode::print && options.mode != Mode::remember &&
        !counted) {
        // The screens and --forget keep the words they have always had.
        const bool earlier = options.mode == Mode::interactive || options.mode == Mode::forget;
        return Failure{earlier ? "--today goes with --print or --remember"
                               : "--today goes with --print, --remember, --restart or --history"};
    }
    const bool formatted = options.mode == Mode::history && given.printOnly == "--format";
    if (!given.printOnly.empty() && options.mode != Mode::print && !formatted) {
        return Failure{given.printOnly + " goes with --print"};
    }
    if (formatted && options.format != PrintFormat::text && options.format != PrintFormat::line &&
        options.format != PrintFormat::json) {
        return Failure{"--history is shown as text, line or json, not " +
                       std::string(options.format == PrintFormat::days  ? "days"
                                   : options.format == PrintFormat::ics ? "ics"
                                                                        : "png")};
    }
    const bool named = options.mode == Mode::remember || options.mode == Mode::forget ||
                       options.mode == Mode::print || counted || options.mode == Mode::show;
    if (options.name && !named) {
        return Failure{
            "--name goes with --remember, --forget, --print, --restart, --history or --show"};
    }
    if (options.all && options.mode != Mode::print) {
        return Failure{"--all goes with --print"};
    }
    if (options.all && (options.name || options.date)) {
        return Failure{"--print --all answers for every counter: it takes no DATE or --name"};
    }
    if (options.mode == Mode::print && options.name && options.date) {
        return Failure{"--print takes a DATE or --name NAME, not both"};
    }
    if (options.all && options.format == PrintFormat::png) {
        return Failure{"--print --all is no picture: give --format text, line, days, json or ics"};
    }
    if (options.note && options.mode != Mode::restart) {
        return Failure{"--note goes with --restart"};
    }
    if (options.perDay && options.mode != Mode::remember) {
        return Failure{"--per-day goes with --remember"};
    }
    if (given.scale && options.format != PrintFormat::png) {
        return Failure{"--scale goes with --format=png"};
    }
    return options;
}

}  // namespace daywell::app

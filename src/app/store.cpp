#include "app/store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/output.hpp"
#include "app/whole_file.hpp"
#include "calendar/date_text.hpp"

namespace daywell::app {

using services::Failure;
using services::Result;
using services::UniqueFd;

namespace {

constexpr const char* kFolderName = "daywell";
constexpr const char* kFileName = "sobriety-date";
// The first line of the two-line shape, and of the versioned shape.
constexpr std::string_view kOldHeader = "daywell sobriety date\n";
constexpr std::string_view kHeader = "daywell-store ";
constexpr int kVersion = 1;
// Far more than 50 counters of 100,000 restarts with long notes.
constexpr std::size_t kLargestFile = std::size_t{256} << 20;
// The advice for a folder at the file's name, which --forget does not remove.
constexpr std::string_view kFolderInPlace =
    " is a folder, not the file of a date Daywell remembered; Daywell leaves it as it is "
    "(remove it yourself, with rm -r, to remember a date there)";
constexpr std::string_view kForeign =
    " does not hold a date Daywell remembered; Daywell leaves it as it is "
    "(remove it, or run daywell --forget)";

// The configuration folder's path; an error without a usable home.
Result<std::string> configHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg);
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        return Failure{
            "cannot find the folder to remember the date in: neither XDG_CONFIG_HOME nor HOME "
            "is set to an absolute path"};
    }
    return std::string(home) + "/.config";
}

// What is wrong with `path`, from the errno of the call that failed on it.
std::string problem(const std::string& path, int error) {
    if (error == ELOOP) {
        return quoted(path) + " is a symbolic link, and Daywell uses no file through a link";
    }
    return quoted(path) + ": " + std::strerror(error);
}

// Why the folder or file at `path` (of that status) cannot be trusted, and
// how to mend it; empty when it can. As for ssh's own folder: it must be the
// user's own, and no one else may write in it.
std::string untrusted(const std::string& path, const struct stat& status) {
    if (status.st_uid != ::geteuid()) {
        return quoted(path) + ": it belongs to user " + std::to_string(status.st_uid) +
               ", not to you (user " + std::to_string(::geteuid()) +
               "), and Daywell trusts no one else's; make it yours (chown " +
               std::to_string(::geteuid()) + " " + quoted(path) + ") or remove it";
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return quoted(path) +
               ": others than you can write in it, and Daywell trusts it only when they cannot; "
               "take their writing away (chmod go-w " +
               quoted(path) + ")";
    }
    return {};
}

// Makes each missing folder of `path` (an absolute path), 0700.
Result<void> makeFolders(const std::string& path) {
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return Failure{"cannot make the folder " + problem(part, errno)};
        }
        if (end == std::string::npos) {
            return {};
        }
    }
}

struct Folder {
    UniqueFd fd;
    std::string path;
    std::string file() const { return path + '/' + kFileName; }
};

// Opens the folder (making it, 0700, and the configuration folder and any
// missing folder above it when `create`), refuses one that is not the user's
// own or that others can write in, and locks it (`lock`: LOCK_SH or LOCK_EX).
// fd stays empty when it does not exist and is not to be made.
Result<void> openFolder(Folder& folder, bool create, int lock) {
    const auto home = configHome();
    if (!home) {
        return home.failure();
    }
    folder.path = *home + '/' + kFolderName;
    if (create) {
        if (const auto made = makeFolders(folder.path); !made) {
            return made.failure();
        }
    }
    folder.fd.reset(::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.fd) {
        if (errno == ENOENT && !create) {
            return {};
        }
        int failure = errno;
        struct stat status {};
        if (::lstat(folder.path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
            failure = ELOOP;  // O_DIRECTORY may say ENOTDIR of a link
        }
        return Failure{"cannot use the folder " + problem(folder.path, failure)};
    }
    struct stat status {};
    if (::fstat(folder.fd.get(), &status) != 0) {
        return Failure{"cannot use the folder " + problem(folder.path, errno)};
    }
    if (const std::string why = untrusted(folder.path, status); !why.empty()) {
        return Failure{"cannot use the folder " + why};
    }
    while (::flock(folder.fd.get(), lock) != 0) {
        if (errno != EINTR) {
            return Failure{"cannot lock the folder " + problem(folder.path, errno)};
        }
    }
    return {};
}

// The bytes of the store open as `fd` as far as a reading of `detail` takes
// them: all of them, or, for the counters alone, those up to the end of the
// first "streaks" line (the counters stand first, so that --print reads a
// page or two of a store of long histories), or all when there is none. A
// file cut short, its last byte no line feed, is read whole, for its reading
// to name the line cut.
Result<std::string> readStoreBytes(int fd, std::size_t size, StoreDetail detail) {
    char last = '\n';
    if (size != 0 && ::pread(fd, &last, 1, static_cast<off_t>(size - 1)) != 1) {
        last = '\0';
    }
    if (detail == StoreDetail::histories || last != '\n') {
        return readAll(fd, size);
    }
    constexpr std::string_view kStreaksLine = "\nstreaks";
    std::string text;
    std::size_t searched = 0;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return Failure{std::strerror(errno)};
        }
        if (got == 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        const std::size_t streaks = text.find(kStreaksLine, searched);
        if (streaks == std::string::npos) {
            searched = text.size() - std::min(text.size(), kStreaksLine.size());
            continue;
        }
        searched = streaks;
        if (const std::size_t end = text.find('\n', streaks + 1); end != std::string::npos) {
            text.resize(end + 1);
            return text;
        }
    }
}

// What is at the file's name: nothing, or the bytes of a regular file that
// can be trusted, as far as a reading of `detail` takes them; an error for
// anything else.
Result<std::optional<std::string>> readBytes(const Folder& folder,
                                             StoreDetail detail = StoreDetail::histories) {
    if (!folder.fd) {
        return std::nullopt;
    }
    const std::string path = folder.file();
    UniqueFd fd{
        ::openat(folder.fd.get(), kFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (!fd) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        return Failure{"cannot read the remembered date: " + problem(path, errno)};
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        return Failure{"cannot read the remembered date: " + problem(path, errno)};
    }
    if (S_ISDIR(status.st_mode)) {
        return Failure{quoted(path) + std::string(kFolderInPlace)};
    }
    if (!S_ISREG(status.st_mode) || static_cast<std::size_t>(status.st_size) > kLargestFile) {
        return Failure{quoted(path) + std::string(kForeign)};
    }
    if (const std::string why = untrusted(path, status); !why.empty()) {
        return Failure{"cannot read the remembered date: " + why};
    }
    auto bytes = readStoreBytes(fd.get(), static_cast<std::size_t>(status.st_size), detail);
    if (!bytes) {
        return Failure{"cannot read the remembered date: " + quoted(path) + ": " + bytes.error()};
    }
    return std::optional<std::string>(std::move(*bytes));
}

// Removes the temporary files of changes that never ended (a Daywell killed
// while it wrote one: ".daywell-tmp-XXXXXX", app/whole_file.hpp, or, from older
// versions, ".sobriety-date.PID.N"). Under the exclusive lock every such file
// is one, whatever its age: each change makes and renames or removes its own
// while it holds the lock.
void removeLeftTemporaries(const Folder& folder) {
    removeLeftovers(folder.fd.get(), 0);
    const std::string prefix = std::string(".") + kFileName + ".";
    std::vector<std::string> left = folderNames(folder.fd.get());
    std::erase_if(left, [&prefix](std::string_view name) {
        return name.substr(0, prefix.size()) != prefix ||
               name.find_first_not_of("0123456789.", prefix.size()) != std::string_view::npos;
    });
    for (const std::string& name : left) {
        ::unlinkat(folder.fd.get(), name.c_str(), 0);
    }
}

// Whether the bytes are of the versioned shape, whatever their version.
bool versioned(std::string_view text) {
    return text.substr(0, kHeader.size()) == kHeader;
}

// The store the bytes at `path` hold; an error naming the file when they are
// no store.
Result<Store> readContent(const std::string& path, std::string_view text,
                          StoreDetail detail = StoreDetail::histories) {
    if (!versioned(text)) {
        // The two-line shape: the header, a date and a line feed, and nothing
        // else. Daywell writes the date as ISO; a text with its "-" where ISO
        // has it is read as a date either form can make, as it always has been.
        std::optional<calendar::DateParts> date;
        if (text.size() == kOldHeader.size() + 11 &&
            text.substr(0, kOldHeader.size()) == kOldHeader && text.back() == '\n') {
            const std::string_view iso = text.substr(kOldHeader.size(), 10);
            if (iso[4] == '-') {
                date = calendar::readDateText(iso);
            }
        }
        if (!date) {
            return Failure{quoted(path) + std::string(kForeign)};
        }
        return Store{{Counter{std::nullopt, *date, std::nullopt, {}}}};
    }
    auto store = readStoreText(text, detail);
    if (!store) {
        return Failure{
            quoted(path) + ' ' + store.error() +
            "; Daywell leaves the file as it is (mend that line, or move the file away)"};
    }
    return store;
}

Result<Store> readFolder(const Folder& folder, StoreDetail detail = StoreDetail::histories) {
    auto bytes = readBytes(folder, detail);
    if (!bytes) {
        return bytes.failure();
    }
    if (!*bytes) {
        return Store{};
    }
    return readContent(folder.file(), **bytes, detail);
}

// A text field as the file keeps it.
void appendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

// A tab and the text field after it, when there is one.
void appendField(std::string& out, const std::optional<std::string>& field) {
    if (field) {
        out += '\t';
        appendEscaped(out, *field);
    }
}

// A text field as it was given; nothing for an escape the file never holds.
std::optional<std::string> unescaped(std::string_view field) {
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\r') {
            return std::nullopt;
        }
        if (field[i] != '\\') {
            text += field[i];
            continue;
        }
        if (++i == field.size()) {
            return std::nullopt;
        }
        switch (field[i]) {
            case '\\':
                text += '\\';
                break;
            case 't':
                text += '\t';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            default:
                return std::nullopt;
        }
    }
    return text;
}

// The tab-parted fields of a line: no record has more than four, so a fifth
// is only counted, as a fault.
struct Fields {
    std::array<std::string_view, 5> at;
    std::size_t size = 0;
    std::string_view operator[](std::size_t i) const { return at[i]; }
};
Fields fieldsOf(std::string_view line) {
    Fields fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.at[fields.size++] = line.substr(0, tab);
        if (tab == std::string_view::npos || fields.size == fields.at.size()) {
            return fields;
        }
        line.remove_prefix(tab + 1);
    }
}

bool nameBefore(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return b && (!a || *a < *b);
}

// A past streak's line: "past", its first and last day, and perhaps a note,
// parted by tabs. The most common line by far, read in place.
constexpr std::string_view kPast = "past\t";
constexpr std::size_t kPastStartAt = kPast.size();
constexpr std::size_t kPastEndAt = kPastStartAt + 11;
constexpr std::size_t kPastNoteAt = kPastEndAt + 11;

// What the reading has met of the last counter's past streaks: its start and
// the last day of its streaks so far, as numbers that order as the dates do
// (calendar::isoDateKey), and how many.
struct PastSoFar {
    int counterStart = 0;
    int lastEnd = 0;
    std::size_t count = 0;
};

// Where the first byte from `at` on that a note's scan stops at (a line feed,
// a tab, a carriage return or a backslash) may be: the bytes before it are
// passed over eight at a time, each word tested for the four at once.
std::size_t plainBytesFrom(std::string_view text, std::size_t at) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    // Whether a byte of the word is `byte`: a byte that is 0 after the
    // exclusive or borrows in the subtraction and sets its high bit.
    const auto holds = [](std::uint64_t word, unsigned char byte) {
        const std::uint64_t x = word ^ (kOnes * byte);
        return ((x - kOnes) & ~x & kHighs) != 0;
    };
    for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        if (holds(word, '\n') || holds(word, '\t') || holds(word, '\r') || holds(word, '\\')) {
            break;
        }
    }
    return at;
}

// Reads the past streak's line at the start of `text` into `counter` (when
// the histories are kept): the bytes it takes, its line feed included, or
// what is wrong with it. One pass over the note finds the escapes and the
// line's end.
Result<std::size_t> readPast(std::string_view text, Counter& counter, PastSoFar& history,
                             StoreDetail detail) {
    std::size_t end = kPastNoteAt - 1;
    bool escaped = true;
    if (text.size() > end && text[end] == '\t') {
        for (++end; end < text.size() && text[end] != '\n'; ++end) {
            end = plainBytesFrom(text, end);
            if (end == text.size() || text[end] == '\n') {
                break;
            }
            const char c = text[end];
            if (c == '\t' || c == '\r') {
                escaped = false;
            } else if (c == '\\') {
                const char next = end + 1 < text.size() ? text[end + 1] : '\0';
                escaped = escaped && (next == '\\' || next == 't' || next == 'n' || next == 'r');
                end += next == '\n' ? 0 : 1;
            }
        }
    }
    const std::string_view line = text.substr(0, end);
    if (end >= text.size() || text[end] != '\n' || text[kPastEndAt - 1] != '\t') {
        return Failure{"a past streak has its start, its end and perhaps a note"};
    }
    const std::string_view start = line.substr(kPastStartAt, 10);
    const std::string_view last = line.substr(kPastEndAt, 10);
    const int startKey = calendar::isoDateKey(start);
    const int lastKey = calendar::isoDateKey(last);
    if (startKey == 0 || lastKey == 0) {
        return Failure{quoted(startKey != 0 ? last : start) + " is not a date as YYYY-MM-DD"};
    }
    const bool noted = line.size() > kPastNoteAt - 1;
    const std::string_view note = noted ? line.substr(kPastNoteAt) : std::string_view();
    if (!escaped) {
        return Failure{"the note " + quoted(note) + " is not one Daywell wrote"};
    }
    if ((history.count != 0 && startKey <= history.lastEnd) || lastKey < startKey) {
        return Failure{"the streak " + std::string(start) + " to " + std::string(last) +
                       " is out of order (each ends on or after its start, before the next)"};
    }
    history.lastEnd = lastKey;
    ++history.count;
    if (detail == StoreDetail::histories) {
        counter.past.push_back(answer::Streak{*calendar::readIsoDate(start),
                                              *calendar::readIsoDate(last),
                                              noted ? unescaped(note) : std::nullopt});
    }
    return end + 1;
}

}  // namespace

Counter* findCounter(Store& store, const std::optional<std::string>& name) {
    for (Counter& counter : store.counters) {
        if (counter.name == name) {
            return &counter;
        }
    }
    return nullptr;
}

const Counter* findCounter(const Store& store, const std::optional<std::string>& name) {
    return findCounter(const_cast<Store&>(store), name);
}

std::string counterWords(const std::optional<std::string>& name) {
    return name ? "the counter " + quoted(*name) : std::string("the unnamed counter");
}

void placeCounter(Store& store, Counter counter) {
    const auto place =
        std::find_if(store.counters.begin(), store.counters.end(),
                     [&](const Counter& other) { return nameBefore(counter.name, other.name); });
    store.counters.insert(place, std::move(counter));
}

std::string storeText(const Store& store) {
    std::string text;
    if (store.counters.size() == 1 && !store.counters[0].name && !store.counters[0].perDay &&
        store.counters[0].past.empty()) {
        // All an earlier Daywell knows, in the shape it reads.
        text = kOldHeader;
        text += calendar::isoDate(store.counters[0].start);
        text += '\n';
        return text;
    }
    text = std::string(kHeader) + std::to_string(kVersion) + '\n';
    for (const Counter& counter : store.counters) {
        text += "counter\t";
        text += calendar::isoDate(counter.start);
        appendField(text, counter.name);
        text += '\n';
        if (counter.perDay) {
            text += "per-day\t";
            appendEscaped(text, counter.perDay->amount);
            if (!counter.perDay->unit.empty()) {
                text += '\t';
                appendEscaped(text, counter.perDay->unit);
            }
            text += '\n';
        }
    }
    // The streaks after every counter, so that a reading for the counters
    // alone stops at the first "streaks" line.
    for (const Counter& counter : store.counters) {
        if (counter.past.empty()) {
            continue;
        }
        text += "streaks";
        appendField(text, counter.name);
        text += '\n';
        for (const answer::Streak& streak : counter.past) {
            text += "past\t";
            text += calendar::isoDate(streak.start);
            text += '\t';
            text += calendar::isoDate(streak.end);
            appendField(text, streak.note);
            text += '\n';
        }
    }
    return text;
}

Result<Store> readStoreText(std::string_view text, StoreDetail detail) {
    Store store;
    int lineNumber = 0;
    const auto fault = [&](const std::string& what) {
        return Failure{"line " + std::to_string(lineNumber) + ": " + what};
    };
    if (!text.empty() && text.back() != '\n') {
        lineNumber = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        return fault("the line is cut short (the file ends before its line feed)");
    }
    // The counters' starts as order keys (calendar::isoDateKey), for their streaks.
    std::vector<int> starts;
    // The counter whose streaks are being read (one past the last before the
    // first "streaks" line), the next one a "streaks" line may name, and what
    // has been met of the streaks.
    std::size_t section = 0;
    int sectionLine = 0;
    bool inSections = false;
    PastSoFar history;
    // A counter's section has a streak, and its current streak begins after the last.
    const auto endSection = [&]() -> Result<void> {
        if (!inSections) {
            return {};
        }
        const Counter& counter = store.counters[section];
        if (history.count == 0) {
            return Failure{"line " + std::to_string(sectionLine) + ": the streaks of " +
                           counterWords(counter.name) + " begin, but no past streak follows"};
        }
        if (history.lastEnd < history.counterStart) {
            return {};
        }
        return fault("the counter" + (counter.name ? " " + quoted(*counter.name) : "") +
                     " starts on " + calendar::isoDate(counter.start) +
                     ", not after its last past streak");
    };
    bool first = true;
    while (!text.empty()) {
        ++lineNumber;
        // "past\t", byte by byte: the test of nearly every line.
        const bool past = text.size() > kPast.size() && text[0] == 'p' && text[1] == 'a' &&
                          text[2] == 's' && text[3] == 't' && text[4] == '\t';
        if (past && inSections) {
            const auto read = readPast(text, store.counters[section], history, detail);
            if (!read) {
                return fault(read.error());
            }
            text.remove_prefix(*read);
            continue;
        }
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (first) {
            first = false;
            if (line.substr(0, kHeader.size()) != kHeader) {
                return fault("the file does not begin as a store of Daywell's counters does");
            }
            const std::string_view version = line.substr(kHeader.size());
            if (version != std::to_string(kVersion)) {
                const bool number = !version.empty() && version.size() < 10 &&
                                    std::all_of(version.begin(), version.end(),
                                                [](char c) { return c >= '0' && c <= '9'; });
                if (number) {
                    return fault("is of store version " + std::string(version) +
                                 ", written by a later Daywell; this one reads version " +
                                 std::to_string(kVersion));
                }
                return fault("the version " + quoted(version) + " is not a number");
            }
            continue;
        }
        const Fields fields = fieldsOf(line);
        const std::string_view kind = fields[0];
        if (kind == "streaks" && !store.counters.empty()) {
            if (detail == StoreDetail::counters) {
                return store;  // the streaks are not wanted: the counters are all read
            }
            if (const auto ended = endSection(); !ended) {
                return ended.failure();
            }
            std::optional<std::string> name;
            if (fields.size == 2) {
                name = unescaped(fields[1]);
            }
            const std::size_t from = inSections ? section + 1 : 0;
            std::size_t found = from;
            while (found < store.counters.size() && store.counters[found].name != name) {
                ++found;
            }
            if (fields.size > 2 || found == store.counters.size()) {
                return fault(quoted(line) +
                             " names no counter above that follows the last one with streaks");
            }
            section = found;
            sectionLine = lineNumber;
            inSections = true;
            history = PastSoFar{starts[section], 0, 0};
            continue;
        }
        if (inSections) {
            return fault(quoted(line) +
                         " is no past streak (the counters come before the streaks)");
        }
        if (kind == "counter") {
            if (fields.size < 2 || fields.size > 3) {
                return fault("a counter has its start and, when named, its name");
            }
            const auto start = calendar::readIsoDate(fields[1]);
            if (!start) {
                return fault(quoted(fields[1]) + " is not a date as YYYY-MM-DD");
            }
            Counter counter{std::nullopt, *start, std::nullopt, {}};
            if (fields.size == 3) {
                counter.name = unescaped(fields[2]);
                if (!counter.name || counter.name->empty()) {
                    return fault("the name " + quoted(fields[2]) + " is not a name Daywell wrote");
                }
            }
            if (!store.counters.empty() && !nameBefore(store.counters.back().name, counter.name)) {
                return fault(
                    "the counter is out of order (the unnamed counter first, then by name, each "
                    "once)");
            }
            store.counters.push_back(std::move(counter));
            starts.push_back(calendar::isoDateKey(fields[1]));
            continue;
        }
        if (store.counters.empty()) {
            return fault(quoted(line) + " comes before any counter");
        }
        Counter& counter = store.counters.back();
        if (kind != "per-day") {
            return fault(quoted(line) + " is no record Daywell writes");
        }
        if (fields.size < 2 || fields.size > 3 || counter.perDay) {
            return fault("a counter's per-day amount comes once, right after the counter");
        }
        const auto amount = unescaped(fields[1]);
        const auto unit = fields.size == 3 ? unescaped(fields[2]) : std::string();
        const auto reading =
            amount && unit ? answer::readPerDay(*amount + (unit->empty() ? "" : " ") + *unit)
                           : answer::PerDayReading{std::nullopt, "it is not one Daywell wrote"};
        if (!reading.perDay || (fields.size == 3 && unit->empty())) {
            return fault("the per-day amount " + quoted(line.substr(8)) + ": " +
                         (reading.perDay ? "an empty unit" : reading.fault));
        }
        counter.perDay = reading.perDay;
    }
    if (first) {
        return Failure{"line 1: the file is empty"};
    }
    if (const auto ended = endSection(); !ended) {
        return ended.failure();
    }
    return store;
}

Result<std::string> storePath() {
    const auto home = configHome();
    if (!home) {
        return home.failure();
    }
    return *home + '/' + kFolderName + '/' + kFileName;
}

bool isStoreFile(const std::string& path) {
    const auto store = storePath();
    struct stat kept {};
    struct stat named {};
    return store && ::stat(store->c_str(), &kept) == 0 && ::stat(path.c_str(), &named) == 0 &&
           kept.st_dev == named.st_dev && kept.st_ino == named.st_ino;
}

Result<Store> readStore(StoreDetail detail) {
    Folder folder;
    if (const auto opened = openFolder(folder, false, LOCK_SH); !opened) {
        return opened.failure();
    }
    return readFolder(folder, detail);
}

Result<StoreChange> beginChange(bool create) {
    Folder folder;
    if (const auto opened = openFolder(folder, create, LOCK_EX); !opened) {
        return opened.failure();
    }
    if (folder.fd) {
        removeLeftTemporaries(folder);
    }
    // Only Daywell's own file, or none, is replaced.
    auto store = readFolder(folder);
    if (!store) {
        return store.failure();
    }
    return StoreChange{std::move(folder.fd), folder.path, std::move(*store)};
}

Result<std::size_t> forgetUnnamed() {
    Folder folder;
    if (const auto opened = openFolder(folder, false, LOCK_EX); !opened) {
        return opened.failure();
    }
    if (!folder.fd) {
        return 0;  // no folder, so nothing remembered
    }
    const std::string file = folder.file();
    // Other counters are kept: only a store that reads whole is rewritten.
    if (const auto bytes = readBytes(folder); bytes && *bytes && versioned(**bytes)) {
        auto store = readContent(file, **bytes);
        if (!store) {
            return Failure{"cannot forget the remembered date: " + store.error()};
        }
        StoreChange change{std::move(folder.fd), folder.path, std::move(*store)};
        const auto unnamed =
            std::find_if(change.store.counters.begin(), change.store.counters.end(),
                         [](const Counter& counter) { return !counter.name; });
        if (unnamed == change.store.counters.end()) {
            return 0;
        }
        const std::size_t streaks = unnamed->past.size();
        change.store.counters.erase(unnamed);
        if (const auto written = commitChange(change); !written) {
            return written.failure();
        }
        return streaks;
    }
    if (::unlinkat(folder.fd.get(), kFileName, 0) != 0 && errno != ENOENT) {
        if (errno == EISDIR) {
            return Failure{"cannot forget the remembered date: " + quoted(file) +
                           std::string(kFolderInPlace)};
        }
        return Failure{"cannot forget the remembered date: " + problem(file, errno)};
    }
    ::fsync(folder.fd.get());
    return 0;
}

Result<void> commitChange(StoreChange& change) {
    const std::string file = change.folderPath + '/' + kFileName;
    if (change.store.counters.empty()) {
        if (::unlinkat(change.folder.get(), kFileName, 0) != 0 && errno != ENOENT) {
            return Failure{"cannot forget the remembered date: " + problem(file, errno)};
        }
        ::fsync(change.folder.get());
        return {};
    }
    auto temporary = createTemporary(change.folder.get(), kFileName, 0600);
    if (!temporary) {
        return Failure{"cannot write the remembered date in " + quoted(change.folderPath) + ": " +
                       temporary.error()};
    }
    if (const auto put = commitTemporary(*temporary, storeText(change.store)); !put) {
        return Failure{"cannot write the remembered date to " + quoted(file) + ": " + put.error() +
                       "; nothing was changed"};
    }
    return {};
}

}  // namespace daywell::app

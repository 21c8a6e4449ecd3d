#include "app/store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "app/output.hpp"
#include "app/whole_file.hpp"
#include "calendar/date_text.hpp"
#include "calendar/day_numbers.hpp"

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

// What is at the file's name: nothing, or the bytes of a regular file that
// can be trusted; an error for anything else.
Result<std::optional<std::string>> readBytes(const Folder& folder) {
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
    if (!S_ISREG(status.st_mode)) {
        return Failure{quoted(path) + std::string(kForeign)};
    }
    if (const std::string why = untrusted(path, status); !why.empty()) {
        return Failure{"cannot read the remembered date: " + why};
    }
    std::string content;
    content.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Failure{"cannot read the remembered date: " + problem(path, errno)};
        }
        content.append(buffer, static_cast<std::size_t>(got));
        if (content.size() > kLargestFile) {
            return Failure{quoted(path) + std::string(kForeign)};
        }
    }
    return content;
}

// Whether the bytes are of the versioned shape, whatever their version.
bool versioned(std::string_view text) {
    return text.substr(0, kHeader.size()) == kHeader;
}

// The store the bytes at `path` hold; an error naming the file when they are
// no store.
Result<Store> readContent(const std::string& path, std::string_view text) {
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
    auto store = readStoreText(text);
    if (!store) {
        return Failure{
            quoted(path) + ' ' + store.error() +
            "; Daywell leaves the file as it is (mend that line, or move the file away)"};
    }
    return store;
}

Result<Store> readFolder(const Folder& folder) {
    auto bytes = readBytes(folder);
    if (!bytes) {
        return bytes.failure();
    }
    if (!*bytes) {
        return Store{};
    }
    return readContent(folder.file(), **bytes);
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

// The tab-parted fields of a line.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(tab + 1);
    }
}

bool nameBefore(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return b && (!a || *a < *b);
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
        if (counter.name) {
            text += '\t';
            appendEscaped(text, *counter.name);
        }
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
        for (const KeptStreak& streak : counter.past) {
            text += "past\t";
            text += calendar::isoDate(streak.start);
            text += '\t';
            text += calendar::isoDate(streak.end);
            if (streak.note) {
                text += '\t';
                appendEscaped(text, *streak.note);
            }
            text += '\n';
        }
    }
    return text;
}

Result<Store> readStoreText(std::string_view text) {
    Store store;
    int lineNumber = 0;
    const auto fault = [&](const std::string& what) {
        return Failure{"line " + std::to_string(lineNumber) + ": " + what};
    };
    const auto dateOf = [](std::string_view field) -> std::optional<calendar::DateParts> {
        return calendar::readIsoDate(field);
    };
    if (!text.empty() && text.back() != '\n') {
        lineNumber = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        return fault("the line is cut short (the file ends before its line feed)");
    }
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        ++lineNumber;
        if (first) {
            first = false;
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
        const std::vector<std::string_view> fields = fieldsOf(line);
        const std::string_view kind = fields[0];
        if (kind == "counter") {
            if (fields.size() < 2 || fields.size() > 3) {
                return fault("a counter has its start and, when named, its name");
            }
            const auto start = dateOf(fields[1]);
            if (!start) {
                return fault(quoted(fields[1]) + " is not a date as YYYY-MM-DD");
            }
            Counter counter{std::nullopt, *start, std::nullopt, {}};
            if (fields.size() == 3) {
                counter.name = unescaped(fields[2]);
                if (!counter.name || counter.name->empty()) {
                    return fault("the name " + quoted(fields[2]) + " is not a name Daywell wrote");
                }
            }
            if (!store.counters.empty() && !nameBefore(store.counters.back().name, counter.name)) {
                return fault(
                    "the counter is out of order (the unnamed counter first, then by "
                    "name, each once)");
            }
            store.counters.push_back(std::move(counter));
            continue;
        }
        if (store.counters.empty()) {
            return fault(quoted(line) + " comes before any counter");
        }
        Counter& counter = store.counters.back();
        if (kind == "per-day") {
            if (fields.size() < 2 || fields.size() > 3 || counter.perDay || !counter.past.empty()) {
                return fault("a counter's per-day amount comes once, right after the counter");
            }
            const auto amount = unescaped(fields[1]);
            const auto unit = fields.size() == 3 ? unescaped(fields[2]) : std::string();
            const auto reading =
                amount && unit ? answer::readPerDay(*amount + (unit->empty() ? "" : " ") + *unit)
                               : answer::PerDayReading{std::nullopt, "it is not one Daywell wrote"};
            if (!reading.perDay || (fields.size() == 3 && unit->empty())) {
                return fault("the per-day amount " + quoted(line.substr(8)) + ": " +
                             (reading.perDay ? "an empty unit" : reading.fault));
            }
            counter.perDay = reading.perDay;
        } else if (kind == "past") {
            if (fields.size() < 3 || fields.size() > 4) {
                return fault("a past streak has its start, its end and perhaps a note");
            }
            const auto start = dateOf(fields[1]);
            const auto last = dateOf(fields[2]);
            if (!start || !last) {
                return fault(quoted(fields[!start ? 1 : 2]) + " is not a date as YYYY-MM-DD");
            }
            KeptStreak streak{*start, *last, std::nullopt};
            if (fields.size() == 4) {
                streak.note = unescaped(fields[3]);
                if (!streak.note) {
                    return fault("the note " + quoted(fields[3]) + " is not one Daywell wrote");
                }
            }
            const int after = counter.past.empty()
                                  ? calendar::kFirstDayNumber
                                  : calendar::dayNumber(counter.past.back().end) + 1;
            if (calendar::dayNumber(streak.start) < after ||
                calendar::dayNumber(streak.end) < calendar::dayNumber(streak.start)) {
                return fault("the streak " + calendar::isoDate(streak.start) + " to " +
                             calendar::isoDate(streak.end) +
                             " is out of order (each ends on or after its start, before the next)");
            }
            counter.past.push_back(std::move(streak));
        } else {
            return fault(quoted(line) + " is no record Daywell writes");
        }
    }
    if (first) {
        return Failure{"line 1: the file is empty"};
    }
    for (const Counter& counter : store.counters) {
        if (!counter.past.empty() &&
            calendar::dayNumber(counter.past.back().end) >= calendar::dayNumber(counter.start)) {
            return Failure{"the counter" + (counter.name ? " " + quoted(*counter.name) : "") +
                           " starts on " + calendar::isoDate(counter.start) +
                           ", not after its last past streak"};
        }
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

Result<Store> readStore() {
    Folder folder;
    if (const auto opened = openFolder(folder, false, LOCK_SH); !opened) {
        return opened.failure();
    }
    return readFolder(folder);
}

Result<StoreChange> beginChange(bool create) {
    Folder folder;
    if (const auto opened = openFolder(folder, create, LOCK_EX); !opened) {
        return opened.failure();
    }
    // Only Daywell's own file, or none, is replaced.
    auto store = readFolder(folder);
    if (!store) {
        return store.failure();
    }
    return StoreChange{std::move(folder.fd), folder.path, std::move(*store)};
}

Result<void> forgetUnnamed() {
    Folder folder;
    if (const auto opened = openFolder(folder, false, LOCK_EX); !opened) {
        return opened.failure();
    }
    if (!folder.fd) {
        return {};  // no folder, so nothing remembered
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
            return {};
        }
        change.store.counters.erase(unnamed);
        return commitChange(change);
    }
    if (::unlinkat(folder.fd.get(), kFileName, 0) != 0 && errno != ENOENT) {
        if (errno == EISDIR) {
            return Failure{"cannot forget the remembered date: " + quoted(file) +
                           std::string(kFolderInPlace)};
        }
        return Failure{"cannot forget the remembered date: " + problem(file, errno)};
    }
    ::fsync(folder.fd.get());
    return {};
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

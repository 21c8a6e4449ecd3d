#include "app/output.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "app/whole_file.hpp"
#include "services/unique_fd.hpp"
#include "services/write_all.hpp"

namespace daywell::app {

using services::Failure;

namespace {

// The length of the valid UTF-8 sequence at `at` that encodes a printable
// character, or 0 (a control, a C1 control, or not valid UTF-8).
std::size_t printableSequence(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead >= 0x20 && lead < 0x7F) {
        return 1;
    }
    std::size_t length = 0;
    unsigned int code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u) {
            return 0;
        }
        code = (code << 6) | (byte(at + i) & 0x3Fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool c1 = code >= 0x80 && code <= 0x9F;
    if (overlong || surrogate || c1 || code > 0x10FFFF) {
        return 0;
    }
    return length;
}

// Writes `text` to `fd` where it stands, as to standard output: fails with
// "write error: ...", or with no words at all when the reader of a pipe has
// gone (it wants no more) or a terminating signal cut the write short.
services::Result<void> writeDescriptor(int fd, std::string_view text) {
    const auto delivered = services::writeAll(fd, text);
    if (!delivered) {
        return Failure{"write error: " + delivered.error()};
    }
    if (*delivered != services::Delivery::whole) {
        return Failure{};
    }
    return {};
}

}  // namespace

services::Result<void> openClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags == -1 && errno != EBADF) {
            continue;
        }
        // A descriptor closed on exec was not inherited: a library loaded
        // before the program (a preload) opened it, the number being free.
        // It moves out of the way, still open, for /dev/null to take its place.
        if (flags != -1) {
            if ((flags & FD_CLOEXEC) == 0 || ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1) < 0) {
                continue;
            }
            services::UniqueFd{fd}.reset();  // the number free again
        }
        // The lowest free number is this one, the lower ones being open. Read
        // only on each: a closed input ends at once, and each write to a
        // closed output fails as it would have ("Bad file descriptor").
        const int opened = ::open("/dev/null", O_RDONLY);
        if (opened != fd) {
            return services::Failure{opened < 0 ? std::strerror(errno)
                                                : "/dev/null took another descriptor"};
        }
    }
    return {};
}

void reportError(std::string_view message) {
    std::string line = "daywell: ";
    line += message;
    line += '\n';
    // Nothing more can be done when standard error cannot be written.
    static_cast<void>(services::writeAll(STDERR_FILENO, line));
}

int reportFailure(const services::Failure& failure) {
    if (failure.whole) {
        static_cast<void>(services::writeAll(STDERR_FILENO, failure.text));
    } else if (!failure.text.empty()) {
        reportError(failure.text);
    }
    return failure.status;
}

services::Result<void> writeStandardOutput(std::string_view text, Content content) {
    if (content == Content::picture && ::isatty(STDOUT_FILENO) == 1) {
        return Failure{std::string(kPictureToTerminal), kPictureStatus};
    }
    return writeDescriptor(STDOUT_FILENO, text);
}

services::Result<void> writeTo(int fd, std::string_view text) {
    const auto delivered = services::writeAll(fd, text);
    if (!delivered) {
        return delivered.failure();
    }
    if (*delivered == services::Delivery::readerGone) {
        return Failure{std::strerror(EPIPE)};
    }
    if (*delivered == services::Delivery::signalled) {
        return Failure{"stopped by a signal"};
    }
    return {};
}

namespace {

constexpr int kLargestLinkChain = 40;

// The refusal of a picture for a terminal that was named.
Failure pictureRefused(const std::string& path) {
    return Failure{"a PNG picture is not written to a terminal (" + quoted(path) +
                       " is one): give --output another FILE",
                   kPictureStatus};
}

// `path` with each run of slashes one slash and each "." component gone, as
// the system reads it: "//dev/./stdout" is "/dev/stdout".
std::string tidied(std::string_view path) {
    std::string out;
    std::size_t at = 0;
    while (at < path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view part = path.substr(at, end - at);
        if (!part.empty() && part != ".") {
            out += '/';
            out += part;
        }
        at = end + 1;
    }
    if (path.empty() || path[0] != '/') {
        return out.empty() ? std::string() : out.substr(1);
    }
    return out.empty() ? "/" : out;
}

// The number `text` writes in decimal, as the system reads a descriptor's
// name (no sign, no leading zero), or -1.
int descriptorNumber(std::string_view text) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string_view::npos ||
        (text.size() > 1 && text[0] == '0')) {
        return -1;
    }
    return std::stoi(std::string(text));
}

// The descriptor number that the name `name` of one of the program's
// descriptors gives (/dev/stdout, /dev/fd/N, /proc/self/fd/N and the like),
// written as the system reads it, or -1.
int descriptorNameNumber(std::string_view name) {
    if (name == "/dev/stdin") {
        return STDIN_FILENO;
    }
    if (name == "/dev/stdout") {
        return STDOUT_FILENO;
    }
    if (name == "/dev/stderr") {
        return STDERR_FILENO;
    }
    if (name.starts_with("/dev/fd/")) {
        return descriptorNumber(name.substr(8));
    }
    if (!name.starts_with("/proc/")) {
        return -1;
    }
    // /proc/PROCESS/fd/N or /proc/PROCESS/task/THREAD/fd/N, PROCESS this one's.
    std::string_view rest = name.substr(6);
    const std::size_t slash = rest.find('/');
    const std::string_view process = rest.substr(0, slash);
    if (slash == std::string_view::npos ||
        (process != "self" && process != "thread-self" && process != std::to_string(::getpid()))) {
        return -1;
    }
    rest.remove_prefix(slash + 1);
    if (rest.starts_with("task/") && process != "thread-self") {
        const std::size_t end = rest.find('/', 5);
        const int thread =
            end == std::string_view::npos ? -1 : descriptorNumber(rest.substr(5, end - 5));
        if (thread != ::getpid() && thread != ::gettid()) {
            return -1;
        }
        rest.remove_prefix(end + 1);
    }
    return rest.starts_with("fd/") ? descriptorNumber(rest.substr(3)) : -1;
}

// The program's own open descriptor that `path` names (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N and the like), or -1: by its name as written,
// or, for a way there through links or "..", with its folder as the system
// finds it ("/dev/fd/../fd/1" is /proc/PID/fd/1).
int ownDescriptorNamed(const std::string& path) {
    std::string tidy = path;
    if (tidy.empty() || tidy[0] != '/') {
        // Relative to the current folder, which may be /dev or /proc.
        std::string here(PATH_MAX, '\0');
        if (::getcwd(here.data(), here.size()) == nullptr) {
            return -1;
        }
        here.resize(std::strlen(here.c_str()));
        tidy = here + '/' + tidy;
    }
    tidy = tidied(tidy);
    int number = descriptorNameNumber(tidy);
    const std::size_t slash = tidy.rfind('/');
    if (number < 0 && slash != std::string::npos && slash > 0) {
        char folder[PATH_MAX];
        if (::realpath(tidy.substr(0, slash).c_str(), folder) != nullptr) {
            number = descriptorNameNumber(std::string(folder) + tidy.substr(slash));
        }
    }
    return number >= 0 && ::fcntl(number, F_GETFD) != -1 ? number : -1;
}

// The folder that holds what `path` names: "." for a name alone, "/" for
// one at the root.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The last component of `path`, the name in folderOf's folder (empty for
// "FOLDER/").
std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the link `path` is one of /proc's (a descriptor's, a process's
// file), which only the kernel can follow: what it names may have no name.
bool procLink(const std::string& path) {
    struct statfs system {};
    return ::statfs(folderOf(path).c_str(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

// Whether the kernel's rule for links in a sticky folder that everyone may
// write (/tmp) lets the user follow the link `path`, owned by `linkOwner`:
// only a link of the user's own, or of the folder's owner, is followed there.
// It holds whatever the system's setting (fs.protected_symlinks) is.
bool mayFollow(const std::string& path, uid_t linkOwner) {
    struct stat status {};
    if (::stat(folderOf(path).c_str(), &status) != 0) {
        return true;  // then the link itself cannot be read either
    }
    const bool everyonesSticky = (status.st_mode & S_ISVTX) != 0 && (status.st_mode & S_IWOTH) != 0;
    return !everyonesSticky || linkOwner == ::geteuid() || linkOwner == status.st_uid;
}

// The target of the link `path`, from the link's own folder when it is
// relative; an error's text when it cannot be read.
services::Result<std::string> linkTarget(const std::string& path) {
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) {
        return Failure{std::strerror(errno)};
    }
    target.resize(static_cast<std::size_t>(length));
    if (target.empty()) {
        return Failure{std::strerror(ENOENT)};
    }
    if (target[0] != '/') {
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos) {
            target.insert(0, path, 0, slash + 1);
        }
    }
    return target;
}

// Checks the links on the way through the folders of `path` (and its last
// component too when `withLast`) by the rule for sticky folders (mayFollow),
// and, in turn, the links on the way to each one's target, as the kernel
// follows every link of a name and not only its last: "Permission denied"
// for a link that the rule forbids; `hops` counts the links, at most 40.
services::Result<void> checkLinksOnTheWay(const std::string& path, bool withLast, int& hops) {
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        if (end == std::string::npos && !withLast) {
            return {};
        }
        const std::string part = path.substr(0, end);
        struct stat status {};
        if (!part.empty() && part.back() != '/' && ::lstat(part.c_str(), &status) == 0 &&
            S_ISLNK(status.st_mode) && !procLink(part)) {
            if (++hops > kLargestLinkChain) {
                return Failure{std::strerror(ELOOP)};
            }
            if (!mayFollow(part, status.st_uid)) {
                return Failure{std::strerror(EACCES)};
            }
            const auto target = linkTarget(part);
            if (!target) {
                return target.failure();
            }
            if (auto way = checkLinksOnTheWay(*target, true, hops); !way) {
                return way;
            }
        }
        if (end == std::string::npos) {
            return {};
        }
    }
}

// Where a path leads once its links are followed.
struct Resolved {
    std::string path;          // the name at the end, a file or a name still free
    int ownDescriptor = -1;    // when a name on the way is one of the program's descriptors
    bool throughProc = false;  // when a link on the way is one of /proc's
};

// The file a path names once symbolic links are followed, as the kernel
// follows them for a file it opens: the last component's link is read, and
// its target's, in turn (a relative target from the link's own folder),
// until a name that is no link, or that does not exist yet, or the name of one
// of the program's open descriptors, or a link of /proc's, which is where it
// ends. A link that the rule for sticky folders forbids, the last
// component's or one on the way through its folders, fails with "Permission
// denied"; more than 40 links with "Too many levels of symbolic links".
services::Result<Resolved> followLinks(const std::string& path) {
    Resolved resolved{path};
    for (int hop = 0; hop < kLargestLinkChain; ++hop) {
        resolved.ownDescriptor = ownDescriptorNamed(resolved.path);
        if (resolved.ownDescriptor >= 0) {
            return resolved;
        }
        int hops = 0;
        if (auto way = checkLinksOnTheWay(resolved.path, false, hops); !way) {
            return way.failure();
        }
        struct stat status {};
        if (::lstat(resolved.path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return resolved;  // no link: the file itself, or a name still free
        }
        if (procLink(resolved.path)) {
            resolved.throughProc = true;
            return resolved;
        }
        if (!mayFollow(resolved.path, status.st_uid)) {
            return Failure{std::strerror(EACCES)};
        }
        auto target = linkTarget(resolved.path);
        if (!target) {
            return target.failure();
        }
        resolved.path = std::move(*target);
    }
    return Failure{std::strerror(ELOOP)};
}

// Writes through one of the program's own descriptors, as to standard output:
// where it stands, with the same refusals and words.
services::Result<void> writeThrough(int fd, const std::string& path, std::string_view text,
                                    Content content) {
    if (fd == STDOUT_FILENO) {
        return writeStandardOutput(text, content);
    }
    if (content == Content::picture && ::isatty(fd) == 1) {
        return pictureRefused(path);
    }
    return writeDescriptor(fd, text);
}

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Writes into the file `path` names, `named` being what it was found to be, in
// place: what is not a regular file (a device such as /dev/full, a FIFO) has
// no old contents to keep, and the thing itself stays; a regular file that
// cannot be replaced is emptied, written and flushed to the disk, not
// atomically. Messages name `path`, the name the user gave; `refused`, when
// given, is the failure to report should the file not open.
services::Result<void> writeInPlace(const std::string& path, const struct stat& named,
                                    std::string_view text, Content content,
                                    const Failure* refused = nullptr) {
    services::UniqueFd file{::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC)};
    if (!file) {
        if (refused != nullptr) {
            return *refused;
        }
        return Failure{"cannot write " + quoted(path) + ": " + std::strerror(errno)};
    }
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0 || !sameFile(opened, named)) {
        return Failure{"cannot write " + quoted(path) + ": it was replaced meanwhile"};
    }
    if (content == Content::picture && ::isatty(file.get()) == 1) {
        return pictureRefused(path);
    }
    const bool regular = S_ISREG(opened.st_mode);
    services::Result<void> written;
    if (regular && ::ftruncate(file.get(), 0) != 0) {
        written = Failure{std::strerror(errno)};
    }
    if (written) {
        written = writeTo(file.get(), text);
    }
    if (written && regular && ::fsync(file.get()) != 0) {
        written = Failure{std::strerror(errno)};
    }
    if (auto closed = file.close(); !closed && written) {
        written = std::move(closed);
    }
    if (!written) {
        return Failure{"write error on " + quoted(path) + ": " + written.error()};
    }
    return {};
}

// Replaces the file `name` in the folder open as `folderFd` whole, through a
// temporary file that is gone again once it returns; `error`, when asked
// for, is the number of the error that stopped it. Messages name `path`; a
// failure is reported once the temporary file is gone, when the room it took
// is back.
services::Result<void> replaceWhole(int folderFd, const std::string& name, const std::string& path,
                                    std::string_view text, mode_t newFileMode,
                                    int* error = nullptr) {
    auto temporary = createTemporary(folderFd, name, newFileMode, error);
    if (!temporary) {
        return Failure{"cannot write " + quoted(path) + ": " + temporary.error()};
    }
    if (const auto put = commitTemporary(*temporary, text, error); !put) {
        return Failure{"write error on " + quoted(path) + ": " + put.error()};
    }
    return {};
}

// Makes a new file at `target`, the name `path` leads to, whole or not at all.
services::Result<void> writeNew(const std::string& target, const std::string& path,
                                std::string_view text, mode_t newFileMode) {
    const std::string folderPath = folderOf(target);
    const std::string name = nameOf(target);
    if (name.empty()) {
        // "FOLDER/": the system says what it is.
        services::UniqueFd file{
            ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, newFileMode)};
        return Failure{"cannot write " + quoted(path) + ": " +
                       std::strerror(file ? EISDIR : errno)};
    }
    const services::UniqueFd folder{::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (!folder) {
        return Failure{"cannot write " + quoted(path) + ": " + std::strerror(errno)};
    }
    return replaceWhole(folder.get(), name, path, text, newFileMode);
}

// Whether an error says that the folder will not take a new name, or the name
// cannot be renamed over (a mount point), where the file itself may still be
// written.
bool refusesReplacing(int error) {
    return error == EACCES || error == EPERM || error == EBUSY || error == EROFS;
}

// Whether the file `named`, in the folder open as `folderFd`, may be written
// in place by the kernel's rule for files and FIFOs in a sticky folder that
// everyone may write (/tmp): only one of the user's own, or of the folder's
// owner, is; another user's may have been put there to read what is written
// into it. It holds whatever the system's settings (fs.protected_regular,
// fs.protected_fifos) are.
bool mayWriteInPlace(int folderFd, const struct stat& named) {
    struct stat folder {};
    if (::fstat(folderFd, &folder) != 0) {
        return false;
    }
    const bool everyonesSticky = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !everyonesSticky || named.st_uid == ::geteuid() || named.st_uid == folder.st_uid;
}

// Replaces the regular file `path` names, `named` being what it was found to
// be, whole or not at all; in place when its folder refuses that, unless
// another user planted the file in a sticky folder.
services::Result<void> replace(const std::string& target, const std::string& path,
                               const struct stat& named, std::string_view text, mode_t newFileMode,
                               Content content) {
    const std::string folderPath = folderOf(target);
    const std::string name = nameOf(target);
    const services::UniqueFd folder{::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    struct stat there {};
    if (!folder || ::fstatat(folder.get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(there, named)) {
        // The file has no name that a rename could take (a descriptor's of
        // another process, a file removed meanwhile): written where it is.
        return writeInPlace(path, named, text, content);
    }
    int error = 0;
    auto replaced = replaceWhole(folder.get(), name, path, text, newFileMode, &error);
    if (!replaced && refusesReplacing(error) && mayWriteInPlace(folder.get(), named)) {
        return writeInPlace(path, named, text, content, &replaced.failure());
    }
    return replaced;
}

}  // namespace

services::Result<void> writeFile(const std::string& path, std::string_view text, mode_t newFileMode,
                                 Content content) {
    const auto resolved = followLinks(path);
    if (!resolved) {
        return Failure{"cannot write " + quoted(path) + ": " + resolved.error()};
    }
    if (resolved->ownDescriptor >= 0) {
        return writeThrough(resolved->ownDescriptor, path, text, content);
    }
    // The kernel follows the links again, by its own rules, and says what is there.
    services::UniqueFd named{::open(path.c_str(), O_PATH | O_CLOEXEC)};
    if (!named) {
        if (errno == ENOENT && !resolved->throughProc) {
            return writeNew(resolved->path, path, text, newFileMode);
        }
        return Failure{"cannot write " + quoted(path) + ": " + std::strerror(errno)};
    }
    struct stat status {};
    if (::fstat(named.get(), &status) != 0) {
        return Failure{"cannot write " + quoted(path) + ": " + std::strerror(errno)};
    }
    if (S_ISFIFO(status.st_mode) && !resolved->throughProc) {
        // Another user's FIFO in a sticky folder may have been put there to
        // read what is written into it, as another user's file may.
        const services::UniqueFd folder{
            ::open(folderOf(resolved->path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        if (!folder || !mayWriteInPlace(folder.get(), status)) {
            return Failure{"cannot write " + quoted(path) + ": " + std::strerror(EACCES)};
        }
    }
    if (!S_ISREG(status.st_mode) || resolved->throughProc) {
        return writeInPlace(path, status, text, content);
    }
    return replace(resolved->path, path, status, text, newFileMode, content);
}

std::string quoted(std::string_view text) {
    std::string out;
    bool inQuotes = false;
    const auto open = [&] {
        if (!inQuotes) {
            out += '\'';
            inQuotes = true;
        }
    };
    const auto close = [&] {
        if (inQuotes) {
            out += '\'';
            inQuotes = false;
        }
    };
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = printableSequence(text, at);
        if (text[at] == '\'') {
            close();
            out += "\\'";
            ++at;
        } else if (length > 0) {
            open();
            out.append(text.substr(at, length));
            at += length;
        } else {
            close();
            const auto byte = static_cast<unsigned char>(text[at]);
            const char escaped[] = {'$',
                                    '\'',
                                    '\\',
                                    static_cast<char>('0' + (byte >> 6)),
                                    static_cast<char>('0' + ((byte >> 3) & 7)),
                                    static_cast<char>('0' + (byte & 7)),
                                    '\''};
            out.append(escaped, sizeof escaped);
            ++at;
        }
    }
    if (out.empty()) {
        return "''";
    }
    close();
    return out;
}

}  // namespace daywell::app

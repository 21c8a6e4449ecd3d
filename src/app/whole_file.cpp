#include "app/whole_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <utility>
#include <vector>

#include "app/output.hpp"
#include "services/signals.hpp"

namespace daywell::app {

using services::Failure;
using services::Result;

namespace {

constexpr int kTemporaryAttempts = 100;
// How old a temporary file left behind must be before another run removes it:
// far longer than any write of the program takes.
constexpr long kLeftoverAge = 60;
constexpr std::string_view kTemporaryPrefix = ".daywell-tmp-";
constexpr std::string_view kTemporaryLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTemporaryLetterCount = 6;

// A fresh temporary file's name: the prefix and six letters or digits drawn
// at random, 19 bytes whatever the name of the file it replaces. The prefix
// says what it is, so that no name a user gives a file of Daywell's
// (".daywell-backup") is taken for a temporary file left behind.
std::string temporaryName() {
    static std::mt19937 draw{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, kTemporaryLetters.size() - 1);
    std::string name(kTemporaryPrefix);
    for (std::size_t i = 0; i < kTemporaryLetterCount; ++i) {
        name += kTemporaryLetters[letter(draw)];
    }
    return name;
}

// Whether `name` is of the shape temporaryName gives.
bool isTemporaryName(std::string_view name) {
    return name.size() == kTemporaryPrefix.size() + kTemporaryLetterCount &&
           name.substr(0, kTemporaryPrefix.size()) == kTemporaryPrefix &&
           name.find_first_not_of(kTemporaryLetters, kTemporaryPrefix.size()) ==
               std::string_view::npos;
}

// True when a terminating signal is waiting behind the mask.
bool signalWaiting() {
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) != 0) {
        return false;
    }
    for (const int signal : services::terminatingSignals()) {
        if (sigismember(&pending, signal) == 1) {
            return true;
        }
    }
    return false;
}

}  // namespace

Result<std::string> readAll(int fd, std::size_t expected) {
    // Read straight into the text, a chunk past what is expected at a time.
    constexpr std::size_t kChunk = 65536;
    std::string content;
    std::size_t size = 0;
    for (;;) {
        content.resize(std::max(content.size(), std::max(expected, size) + kChunk));
        const ssize_t got = ::read(fd, content.data() + size, content.size() - size);
        if (got == 0) {
            content.resize(size);
            return content;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Failure{std::strerror(errno)};
        }
        size += static_cast<std::size_t>(got);
    }
}

Temporary::Temporary(Temporary&& other) noexcept
    : folderFd(other.folderFd),
      file(std::move(other.file)),
      name(std::move(other.name)),
      temporary(std::exchange(other.temporary, {})),
      unnamed(other.unnamed),
      holdsSignals(std::exchange(other.holdsSignals, false)),
      previousMask(other.previousMask) {}

Temporary::~Temporary() {
    file.reset();
    if (!temporary.empty()) {
        ::unlinkat(folderFd, temporary.c_str(), 0);
    }
    // Only now, with the temporary file gone, may a waiting signal end the program.
    if (holdsSignals) {
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    }
}

Result<Temporary> createTemporary(int folderFd, const std::string& name, mode_t mode, int* error) {
    removeLeftovers(folderFd, kLeftoverAge);
    Temporary made;
    made.folderFd = folderFd;
    made.name = name;
    // Held back before the file exists, so that no signal finds it unowned.
    const sigset_t held = services::terminatingSignalSet();
    made.holdsSignals = pthread_sigmask(SIG_BLOCK, &held, &made.previousMask) == 0;
    // Without a name while it is written, where the file system can make one
    // so and /proc can link it afterwards.
    if (::access("/proc/self/fd", X_OK) == 0) {
        made.file.reset(::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        made.unnamed = static_cast<bool>(made.file);
    }
    // Elsewhere under a name; a folder that refuses new files refuses this
    // one as well, and says why.
    for (int attempt = 0; attempt < kTemporaryAttempts && !made.file; ++attempt) {
        made.temporary = temporaryName();
        made.file.reset(::openat(folderFd, made.temporary.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!made.file && errno != EEXIST) {
            break;
        }
    }
    if (!made.file) {
        const int failure = errno;
        made.temporary.clear();  // nothing was made
        if (error != nullptr) {
            *error = failure;
        }
        return Failure{std::strerror(failure)};
    }
    // The file that is replaced keeps its permissions and, where the user may
    // give it, its owner.
    struct stat old {};
    if (::fstatat(folderFd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
        if (::fchown(made.file.get(), old.st_uid, old.st_gid) != 0) {
            // Not the user's to give: the new file is the user's own.
        }
        ::fchmod(made.file.get(), old.st_mode & 07777);
    }
    return made;
}

namespace {

// Gives the temporary file made with no name a temporary name of its own,
// whole as it is now: the link cannot take the place of an existing name, so
// the rename does that.
Result<void> linkUnnamed(Temporary& temporary, int& error) {
    const std::string self = "/proc/self/fd/" + std::to_string(temporary.file.get());
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        std::string name = temporaryName();
        if (::linkat(AT_FDCWD, self.c_str(), temporary.folderFd, name.c_str(), AT_SYMLINK_FOLLOW) ==
            0) {
            temporary.temporary = std::move(name);
            temporary.unnamed = false;
            return {};
        }
        if (errno != EEXIST) {
            break;
        }
    }
    error = errno;
    return Failure{std::strerror(error)};
}

}  // namespace

Result<void> commitTemporary(Temporary& temporary, std::string_view text, int* error) {
    int failure = 0;
    const auto failed = [&](Failure why) {
        if (error != nullptr) {
            *error = failure;
        }
        return why;
    };
    // The first of the steps that fails says why.
    if (const auto written = writeTo(temporary.file.get(), text); !written) {
        failure = errno;
        return failed(written.failure());
    }
    if (::fsync(temporary.file.get()) != 0) {
        failure = errno;
        return failed(Failure{std::strerror(failure)});
    }
    if (temporary.unnamed) {
        if (const auto linked = linkUnnamed(temporary, failure); !linked) {
            return failed(linked.failure());
        }
    }
    if (const auto closed = temporary.file.close(); !closed) {
        failure = errno;
        return failed(closed.failure());
    }
    if (signalWaiting()) {
        return failed(Failure{"stopped by a signal"});
    }
    if (::renameat(temporary.folderFd, temporary.temporary.c_str(), temporary.folderFd,
                   temporary.name.c_str()) != 0) {
        failure = errno;
        return failed(Failure{std::strerror(failure)});
    }
    temporary.temporary.clear();  // the name is the file's own now
    // The rename itself on the disk.
    ::fsync(temporary.folderFd);
    return {};
}

std::vector<std::string> folderNames(int folderFd) {
    std::vector<std::string> names;
    services::UniqueFd listed{::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (!listed) {
        return names;
    }
    DIR* entries = ::fdopendir(listed.get());
    if (entries == nullptr) {
        return names;
    }
    static_cast<void>(listed.release());  // the listing owns it now, and closes it
    while (const dirent* entry = ::readdir(entries)) {
        names.emplace_back(entry->d_name);
    }
    ::closedir(entries);
    return names;
}

void removeLeftovers(int folderFd, long ageSeconds) {
    std::vector<std::string> left = folderNames(folderFd);
    std::erase_if(left, [](const std::string& name) { return !isTemporaryName(name); });
    const std::time_t now = std::time(nullptr);
    for (const std::string& name : left) {
        struct stat status {};
        if (::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
            now - status.st_mtime >= ageSeconds) {
            ::unlinkat(folderFd, name.c_str(), 0);
        }
    }
}

}  // namespace daywell::app

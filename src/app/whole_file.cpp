#include "app/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "app/output.hpp"
#include "services/signals.hpp"

namespace daywell::app {

using services::Failure;
using services::Result;

namespace {

constexpr int kTemporaryAttempts = 100;
constexpr int kLargestLinkChain = 40;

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

Result<Temporary> createTemporary(int folderFd, const std::string& name, mode_t mode) {
    Temporary made;
    made.folderFd = folderFd;
    made.name = name;
    // Held back before the file exists, so that no signal finds it unowned.
    const sigset_t held = services::terminatingSignalSet();
    made.holdsSignals = pthread_sigmask(SIG_BLOCK, &held, &made.previousMask) == 0;
    for (int attempt = 0; attempt < kTemporaryAttempts && !made.file; ++attempt) {
        made.temporary =
            "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt);
        made.file.reset(::openat(folderFd, made.temporary.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!made.file && errno != EEXIST) {
            break;
        }
    }
    if (!made.file) {
        const int failure = errno;
        made.temporary.clear();  // nothing was made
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

Result<void> commitTemporary(Temporary& temporary, std::string_view text) {
    // The first of the steps that fails says why.
    if (const auto written = writeTo(temporary.file.get(), text); !written) {
        return written.failure();
    }
    if (::fsync(temporary.file.get()) != 0) {
        return Failure{std::strerror(errno)};
    }
    if (const auto closed = temporary.file.close(); !closed) {
        return closed.failure();
    }
    if (signalWaiting()) {
        return Failure{"stopped by a signal"};
    }
    if (::renameat(temporary.folderFd, temporary.temporary.c_str(), temporary.folderFd,
                   temporary.name.c_str()) != 0) {
        return Failure{std::strerror(errno)};
    }
    temporary.temporary.clear();  // the name is the file's own now
    // The rename itself on the disk.
    ::fsync(temporary.folderFd);
    return {};
}

Result<std::string> followLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kLargestLinkChain; ++hop) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return current;  // no link: the file itself, or a name still free
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) {
            return Failure{std::strerror(errno)};
        }
        target.resize(static_cast<std::size_t>(length));
        if (target.empty()) {
            return Failure{std::strerror(ENOENT)};
        }
        if (target[0] != '/') {
            const std::size_t slash = current.rfind('/');
            if (slash != std::string::npos) {
                target.insert(0, current, 0, slash + 1);
            }
        }
        current = std::move(target);
    }
    return Failure{std::strerror(ELOOP)};
}

}  // namespace daywell::app

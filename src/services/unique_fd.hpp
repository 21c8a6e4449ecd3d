// The one owner of an open file descriptor: it closes the descriptor when it
// goes out of scope, unless the descriptor was released. Moved, never copied.
//
//   services::UniqueFd folder{::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
//   if (!folder) { ...the system's words from errno... }
//   ::fstat(folder.get(), &status);
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "services/result.hpp"

namespace daywell::services {

class UniqueFd {
  public:
    UniqueFd() = default;
    // Takes `fd`, which may be -1 (a failed open): then it owns nothing.
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    // True when it owns a descriptor.
    explicit operator bool() const noexcept { return fd_ >= 0; }
    // The descriptor, still owned (-1 when none).
    int get() const noexcept { return fd_; }
    // The descriptor, no longer owned: the caller closes it.
    int release() noexcept { return std::exchange(fd_, -1); }
    // Closes the descriptor owned, if any, and takes `fd` instead.
    void reset(int fd = -1) noexcept {
        if (fd_ >= 0 && fd_ != fd) {
            ::close(fd_);
        }
        fd_ = fd;
    }

    // Closes the descriptor owned now, and says whether the close worked: a
    // written file's last error may come only with it (a full disk over a
    // network); the system's words then.
    Result<void> close() noexcept {
        if (::close(release()) != 0) {
            return Failure{std::strerror(errno)};
        }
        return {};
    }

  private:
    int fd_ = -1;
};

}  // namespace daywell::services

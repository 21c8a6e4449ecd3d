#include "app/remembered_date.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/output.hpp"
#include "calendar/date_text.hpp"

namespace daywell::app {

namespace {

constexpr const char* kFolderName = "daywell";
constexpr const char* kFileName = "sobriety-date";
// The file's first line tells Daywell's file from any other.
constexpr std::string_view kHeader = "daywell sobriety date\n";
constexpr std::size_t kLargestFile = 256;
constexpr int kTemporaryAttempts = 100;

// The folder's path, or nothing (and `error`) without a usable home.
std::optional<std::string> configHome(std::string& error) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg);
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        error =
            "cannot find the folder to remember the date in: neither XDG_CONFIG_HOME nor HOME "
            "is set to an absolute path";
        return std::nullopt;
    }
    return std::string(home) + "/.config";
}

std::string problem(const std::string& path, int error) {
    if (error == ELOOP) {
        return quoted(path) + " is a symbolic link, and Daywell uses no file through a link";
    }
    return quoted(path) + ": " + std::strerror(error);
}

struct Folder {
    int fd = -1;
    std::string path;
    ~Folder() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    std::string file() const { return path + '/' + kFileName; }
};

// Opens the folder (making it, 0700, and the configuration folder above it
// when `create`). fd stays -1 when it does not exist and is not to be made.
bool openFolder(Folder& folder, bool create, std::string& error) {
    const auto home = configHome(error);
    if (!home) {
        return false;
    }
    folder.path = *home + '/' + kFolderName;
    if (create) {
        for (const std::string& path : {*home, folder.path}) {
            if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
                error = "cannot make the folder " + problem(path, errno);
                return false;
            }
        }
    }
    folder.fd = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder.fd < 0) {
        if (errno == ENOENT && !create) {
            return true;
        }
        int failure = errno;
        struct stat status {};
        if (::lstat(folder.path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
            failure = ELOOP;  // O_DIRECTORY may say ENOTDIR of a link
        }
        error = "cannot use the folder " + problem(folder.path, failure);
        return false;
    }
    return true;
}

// Reads what is in the file. `exists` tells whether there is anything at its
// name; a date only when it is Daywell's file.
bool readFile(const Folder& folder, bool& exists, std::optional<calendar::DateParts>& date,
              std::string& error) {
    exists = false;
    if (folder.fd < 0) {
        return true;
    }
    const std::string path = folder.file();
    const int fd = ::openat(folder.fd, kFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return true;
        }
        exists = true;
        error = "cannot read the remembered date: " + problem(path, errno);
        return false;
    }
    exists = true;
    struct stat status {};
    std::string content;
    bool readable = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (readable) {
        char buffer[kLargestFile + 1];
        ssize_t got = 0;
        while (content.size() <= kLargestFile && (got = ::read(fd, buffer, sizeof buffer)) != 0) {
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                const int failure = errno;
                ::close(fd);
                error = "cannot read the remembered date: " + problem(path, failure);
                return false;
            }
            content.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    // The header, an ISO date and a line feed, and nothing else.
    const std::string_view text = content;
    if (readable && text.size() == kHeader.size() + 11 &&
        text.substr(0, kHeader.size()) == kHeader && text.back() == '\n') {
        date = calendar::readIsoDate(text.substr(kHeader.size(), 10));
    }
    if (!date) {
        error = quoted(path) +
                " does not hold a date Daywell remembered; Daywell leaves it as it is (remove it, "
                "or run daywell --forget)";
        return false;
    }
    return true;
}

// Writes the text into a new temporary file of the folder and renames it over
// the file's name; the temporary file is removed on any failure.
bool replaceFile(const Folder& folder, std::string_view text, std::string& error) {
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < kTemporaryAttempts && fd < 0; ++attempt) {
        temporary = "." + std::string(kFileName) + "." + std::to_string(::getpid()) + "." +
                    std::to_string(attempt);
        fd = ::openat(folder.fd, temporary.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        error = "cannot write the remembered date in " + problem(folder.path, errno);
        return false;
    }
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    int failure = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::renameat(folder.fd, temporary.c_str(), folder.fd, kFileName) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlinkat(folder.fd, temporary.c_str(), 0);
        error = "cannot write the remembered date to " + problem(folder.file(), failure) +
                "; nothing was changed";
        return false;
    }
    // The rename itself on the disk.
    ::fsync(folder.fd);
    return true;
}

}  // namespace

Recalled recallDate() {
    Recalled recalled;
    Folder folder;
    bool exists = false;
    if (openFolder(folder, false, recalled.error) &&
        readFile(folder, exists, recalled.date, recalled.error)) {
        recalled.ok = true;
    }
    return recalled;
}

std::string rememberDate(const calendar::DateParts& date) {
    std::string error;
    Folder folder;
    if (!openFolder(folder, true, error)) {
        return error;
    }
    bool exists = false;
    std::optional<calendar::DateParts> old;
    if (!readFile(folder, exists, old, error)) {
        return error;
    }
    std::string text(kHeader);
    text += calendar::isoDate(date);
    text += '\n';
    replaceFile(folder, text, error);
    return error;
}

std::string forgetDate() {
    std::string error;
    Folder folder;
    if (!openFolder(folder, false, error) || folder.fd < 0) {
        return error;
    }
    if (::unlinkat(folder.fd, kFileName, 0) != 0 && errno != ENOENT) {
        return "cannot forget the remembered date: " + problem(folder.file(), errno);
    }
    ::fsync(folder.fd);
    return error;
}

}  // namespace daywell::app

#include "app/remembered_date.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/output.hpp"
#include "app/whole_file.hpp"
#include "calendar/date_text.hpp"

namespace daywell::app {

using services::Failure;
using services::Result;

namespace {

constexpr const char* kFolderName = "daywell";
constexpr const char* kFileName = "sobriety-date";
// The file's first line tells Daywell's file from any other.
constexpr std::string_view kHeader = "daywell sobriety date\n";
constexpr std::size_t kLargestFile = 256;
// The advice for a folder at the file's name, which --forget does not remove.
constexpr std::string_view kFolderInPlace =
    " is a folder, not the file of a date Daywell remembered; Daywell leaves it as it is "
    "(remove it yourself, with rm -r, to remember a date there)";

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
    int fd = -1;
    std::string path;
    ~Folder() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    std::string file() const { return path + '/' + kFileName; }
};

// Opens the folder (making it, 0700, and the configuration folder and any
// missing folder above it when `create`), and refuses one that is not the
// user's own or that others can write in. fd stays -1 when it does not exist
// and is not to be made.
Result<void> openFolder(Folder& folder, bool create) {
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
    folder.fd = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder.fd < 0) {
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
    if (::fstat(folder.fd, &status) != 0) {
        return Failure{"cannot use the folder " + problem(folder.path, errno)};
    }
    if (const std::string why = untrusted(folder.path, status); !why.empty()) {
        return Failure{"cannot use the folder " + why};
    }
    return {};
}

// The date in the file: none when there is nothing at its name, an error
// when what is there is not Daywell's file.
Result<std::optional<calendar::DateParts>> readFile(const Folder& folder) {
    if (folder.fd < 0) {
        return std::nullopt;
    }
    const std::string path = folder.file();
    const int fd = ::openat(folder.fd, kFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        return Failure{"cannot read the remembered date: " + problem(path, errno)};
    }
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
                return Failure{"cannot read the remembered date: " + problem(path, failure)};
            }
            content.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    if (readable) {
        if (const std::string why = untrusted(path, status); !why.empty()) {
            return Failure{"cannot read the remembered date: " + why};
        }
    }
    // The header, a date and a line feed, and nothing else. Daywell writes the
    // date as ISO; a text with its "-" where ISO has it is read as a date
    // either form can make, as it always has been.
    const std::string_view text = content;
    std::optional<calendar::DateParts> date;
    if (readable && text.size() == kHeader.size() + 11 &&
        text.substr(0, kHeader.size()) == kHeader && text.back() == '\n') {
        const std::string_view iso = text.substr(kHeader.size(), 10);
        if (iso[4] == '-') {
            date = calendar::readDateText(iso);
        }
    }
    if (S_ISDIR(status.st_mode)) {
        return Failure{quoted(path) + std::string(kFolderInPlace)};
    }
    if (!date) {
        return Failure{quoted(path) +
                       " does not hold a date Daywell remembered; Daywell leaves it as it is "
                       "(remove it, or run daywell --forget)"};
    }
    return date;
}

// Writes the text into a new temporary file of the folder and renames it over
// the file's name; the temporary file is removed on any failure.
Result<void> replaceFile(const Folder& folder, std::string_view text) {
    auto temporary = createTemporary(folder.fd, kFileName, 0600);
    if (!temporary) {
        return Failure{"cannot write the remembered date in " + quoted(folder.path) + ": " +
                       temporary.error()};
    }
    if (const auto put = commitTemporary(*temporary, text); !put) {
        return Failure{"cannot write the remembered date to " + quoted(folder.file()) + ": " +
                       put.error() + "; nothing was changed"};
    }
    return {};
}

}  // namespace

Result<std::optional<calendar::DateParts>> recallDate() {
    Folder folder;
    if (const auto opened = openFolder(folder, false); !opened) {
        return opened.failure();
    }
    return readFile(folder);
}

Result<void> rememberDate(const calendar::DateParts& date) {
    Folder folder;
    if (const auto opened = openFolder(folder, true); !opened) {
        return opened.failure();
    }
    // Only Daywell's own file, or none, is replaced.
    if (const auto old = readFile(folder); !old) {
        return old.failure();
    }
    std::string text(kHeader);
    text += calendar::isoDate(date);
    text += '\n';
    return replaceFile(folder, text);
}

Result<void> forgetDate() {
    Folder folder;
    if (const auto opened = openFolder(folder, false); !opened) {
        return opened.failure();
    }
    if (folder.fd < 0) {
        return {};  // no folder, so nothing remembered
    }
    if (::unlinkat(folder.fd, kFileName, 0) != 0 && errno != ENOENT) {
        if (errno == EISDIR) {
            return Failure{"cannot forget the remembered date: " + quoted(folder.file()) +
                           std::string(kFolderInPlace)};
        }
        return Failure{"cannot forget the remembered date: " + problem(folder.file(), errno)};
    }
    ::fsync(folder.fd);
    return {};
}

}  // namespace daywell::app

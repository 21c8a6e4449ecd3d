#include "app/output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

}  // namespace

services::Result<void> openClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // The lowest free number is this one, the lower ones being open.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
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

services::Result<void> writeStandardOutput(std::string_view text) {
    const auto delivered = services::writeAll(STDOUT_FILENO, text);
    if (!delivered) {
        return Failure{"write error: " + delivered.error()};
    }
    // A reader that has gone wants no more, and is told nothing.
    if (*delivered != services::Delivery::whole) {
        return Failure{};
    }
    return {};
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

// Writes into what is not a regular file (a device such as /dev/full, a FIFO)
// in place: there are no old contents to keep, and the thing itself stays.
// Messages name `path`, the name the user gave.
services::Result<void> writeInPlace(const std::string& target, const std::string& path,
                                    std::string_view text, mode_t newFileMode) {
    services::UniqueFd file{
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, newFileMode)};
    if (!file) {
        return Failure{"cannot write " + quoted(path) + ": " + std::strerror(errno)};
    }
    services::Result<void> written = writeTo(file.get(), text);
    if (auto closed = file.close(); !closed && written) {
        written = std::move(closed);
    }
    if (!written) {
        return Failure{"write error on " + quoted(path) + ": " + written.error()};
    }
    return {};
}

}  // namespace

services::Result<void> writeFile(const std::string& path, std::string_view text,
                                 mode_t newFileMode) {
    const auto target = followLinks(path);
    if (!target) {
        return Failure{"cannot write " + quoted(path) + ": " + target.error()};
    }
    const std::size_t slash = target->rfind('/');
    const std::string folderPath = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : target->substr(0, slash);
    const std::string name = slash == std::string::npos ? *target : target->substr(slash + 1);
    struct stat status {};
    const bool present = ::lstat(target->c_str(), &status) == 0;
    if (name.empty() || (present && !S_ISREG(status.st_mode))) {
        return writeInPlace(*target, path, text, newFileMode);
    }
    const services::UniqueFd folder{::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (!folder) {
        return Failure{"cannot write " + quoted(path) + ": " + std::strerror(errno)};
    }
    // A failure is reported once the temporary file is gone, when the room it
    // took is back.
    auto temporary = createTemporary(folder.get(), name, newFileMode);
    if (!temporary) {
        return Failure{"cannot write " + quoted(path) + ": " + temporary.error()};
    }
    if (const auto put = commitTemporary(*temporary, text); !put) {
        return Failure{"write error on " + quoted(path) + ": " + put.error()};
    }
    return {};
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

#include "app/output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace daywell::app {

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

// How a write of a whole text ended, when no error stopped it: all of it
// written, or the reader of a pipe gone before the end.
enum class Delivery { whole, readerGone };

services::Result<Delivery> deliver(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EPIPE) {
                return Delivery::readerGone;
            }
            return services::Failure{std::strerror(errno)};
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return Delivery::whole;
}

}  // namespace

services::Result<void> writeAll(int fd, std::string_view text) {
    const auto delivered = deliver(fd, text);
    if (!delivered) {
        return delivered.failure();
    }
    if (*delivered == Delivery::readerGone) {
        return services::Failure{std::strerror(EPIPE)};
    }
    return {};
}

void reportError(std::string_view message) {
    std::string line = "daywell: ";
    line += message;
    line += '\n';
    // Nothing more can be done when standard error cannot be written.
    static_cast<void>(writeAll(STDERR_FILENO, line));
}

int writeStandardOutput(std::string_view text) {
    const auto delivered = deliver(STDOUT_FILENO, text);
    if (!delivered) {
        reportError("write error: " + delivered.error());
        return kWriteFailed;
    }
    // A reader that has gone wants no more, and is told nothing.
    return *delivered == Delivery::whole ? 0 : kWriteFailed;
}

int writeFile(const std::string& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        reportError("cannot write " + quoted(path) + ": " + std::strerror(errno));
        return kWriteFailed;
    }
    struct stat status {};
    // Only a regular file is taken away again, never a device such as /dev/full.
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    services::Result<void> written = writeAll(fd, text);
    if (::close(fd) != 0 && written) {
        written = services::Failure{std::strerror(errno)};
    }
    if (!written) {
        if (regular) {
            ::unlink(path.c_str());
        }
        reportError("write error on " + quoted(path) + ": " + written.error());
        return kWriteFailed;
    }
    return 0;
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

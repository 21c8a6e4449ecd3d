#include "services/clock/local_date.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "calendar/day_numbers.hpp"

namespace daywell::services {

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

// The time zone's file, read straight: a short run (--print) then needs
// neither the C library's time zone code nor its buffered file reading, nor
// any heap. Only the plain case is taken here: the file the C library would
// read for TZ (unset: /etc/localtime; a name, with or without ':', in TZDIR or
// /usr/share/zoneinfo; a full path), in the format's version 2 or later,
// without leap seconds, and a time that its table of transitions covers (or a
// zone that keeps one offset for ever). Anything else (a TZ rule written
// out, a time after the table's last transition in a zone with summer time,
// a file that cannot be read) is the C library's to answer: zoneOffsetAt
// gives nothing then.
constexpr std::size_t kLongestZoneFile = 8192;

std::optional<std::size_t> readZoneFile(char (&buffer)[kLongestZoneFile]) {
    const char* zone = std::getenv("TZ");
    char path[512];
    if (zone == nullptr) {
        std::strcpy(path, "/etc/localtime");
    } else {
        if (*zone == ':') {
            ++zone;
        }
        // An empty TZ is UTC, and a rule such as EST5EDT,M3.2.0,M11.1.0 is
        // worked out by the C library; neither has a file.
        if (*zone == '\0' || std::strchr(zone, ',') != nullptr ||
            std::strstr(zone, "..") != nullptr) {
            return std::nullopt;
        }
        const char* folder = std::getenv("TZDIR");
        if (folder == nullptr || *folder == '\0') {
            folder = "/usr/share/zoneinfo";
        }
        const std::size_t folderLength = *zone == '/' ? 0 : std::strlen(folder) + 1;
        const std::size_t zoneLength = std::strlen(zone);
        if (folderLength + zoneLength >= sizeof path) {
            return std::nullopt;
        }
        if (folderLength > 0) {
            std::memcpy(path, folder, folderLength - 1);
            path[folderLength - 1] = '/';
        }
        std::memcpy(path + folderLength, zone, zoneLength + 1);
    }
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::size_t have = 0;
    for (;;) {
        const ssize_t got = read(fd, buffer + have, sizeof buffer - have);
        if (got < 0) {
            close(fd);
            return std::nullopt;
        }
        have += static_cast<std::size_t>(got);
        if (have == sizeof buffer) {
            close(fd);
            return std::nullopt;  // longer than any zone's file: not one
        }
        if (got == 0 || static_cast<std::size_t>(have) < sizeof buffer) {
            break;  // a file gives less than asked only at its end
        }
    }
    close(fd);
    return have;
}

std::uint32_t bigEndian32(const unsigned char* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

std::int64_t bigEndian64(const unsigned char* bytes) {
    return static_cast<std::int64_t>(std::uint64_t{bigEndian32(bytes)} << 32 |
                                     bigEndian32(bytes + 4));
}

// The six counts of a header: UT indicators, standard indicators, leap
// seconds, transitions, local time types, characters of abbreviations.
struct Counts {
    std::uint32_t utIndicators, standardIndicators, leaps, transitions, types, characters;
};

Counts countsAt(const unsigned char* header) {
    return {bigEndian32(header + 20), bigEndian32(header + 24), bigEndian32(header + 28),
            bigEndian32(header + 32), bigEndian32(header + 36), bigEndian32(header + 40)};
}

constexpr std::size_t kHeaderSize = 44;

// Whether the footer's rule (between its two newlines) has summer time: a
// second abbreviation after the offset.
bool footerHasSummerTime(const unsigned char* footer, std::size_t length) {
    for (std::size_t at = 0; at < length; ++at) {
        if (footer[at] == ',') {
            return true;
        }
    }
    // Without rules, a second name still means summer time by the default
    // rule: the name, the offset (digits, signs and colons), then anything.
    std::size_t at = 0;
    if (at < length && footer[at] == '<') {
        while (at < length && footer[at] != '>') {
            ++at;
        }
        ++at;
    } else {
        while (at < length && ((footer[at] >= 'A' && footer[at] <= 'Z') ||
                               (footer[at] >= 'a' && footer[at] <= 'z'))) {
            ++at;
        }
    }
    while (at < length && ((footer[at] >= '0' && footer[at] <= '9') || footer[at] == '+' ||
                           footer[at] == '-' || footer[at] == ':')) {
        ++at;
    }
    return at < length;
}

}  // namespace

std::optional<std::int64_t> zoneOffsetAt(std::time_t time) {
    char buffer[kLongestZoneFile];
    const std::optional<std::size_t> size = readZoneFile(buffer);
    if (!size) {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
    if (*size < kHeaderSize || std::memcmp(bytes, "TZif", 4) != 0 || bytes[4] < '2') {
        return std::nullopt;
    }
    // Past the first, 32-bit part to the second header and its 64-bit data.
    const Counts first = countsAt(bytes);
    const std::size_t firstData = std::size_t{first.transitions} * 5 + first.types * 6 +
                                  first.characters + std::size_t{first.leaps} * 8 +
                                  first.standardIndicators + first.utIndicators;
    const std::size_t second = kHeaderSize + firstData;
    if (second + kHeaderSize > *size || std::memcmp(bytes + second, "TZif", 4) != 0) {
        return std::nullopt;
    }
    const Counts counts = countsAt(bytes + second);
    const std::size_t times = second + kHeaderSize;
    const std::size_t indices = times + std::size_t{counts.transitions} * 8;
    const std::size_t types = indices + counts.transitions;
    const std::size_t footer = types + std::size_t{counts.types} * 6 + counts.characters +
                               std::size_t{counts.leaps} * 12 + counts.standardIndicators +
                               counts.utIndicators;
    if (counts.leaps != 0 || counts.types == 0 || footer >= *size || bytes[footer] != '\n') {
        return std::nullopt;
    }
    const auto* footerEnd = static_cast<const unsigned char*>(
        std::memchr(bytes + footer + 1, '\n', *size - footer - 1));
    if (footerEnd == nullptr) {
        return std::nullopt;
    }
    const bool summerTimeAhead = footerHasSummerTime(
        bytes + footer + 1, static_cast<std::size_t>(footerEnd - bytes) - footer - 1);
    // The type in force: that of the last transition at or before `time`.
    std::size_t type = 0;
    if (counts.transitions == 0 || time < bigEndian64(bytes + times)) {
        if (counts.types != 1) {
            return std::nullopt;  // before the table, the C library picks the type its own way
        }
    } else {
        std::size_t low = 0;  // the last transition at or before `time`, found by halving
        std::size_t high = counts.transitions;
        while (high - low > 1) {
            const std::size_t middle = low + (high - low) / 2;
            if (bigEndian64(bytes + times + middle * 8) <= time) {
                low = middle;
            } else {
                high = middle;
            }
        }
        if (low + 1 == counts.transitions && summerTimeAhead) {
            return std::nullopt;  // after the table, the footer's rules decide
        }
        type = bytes[indices + low];
        if (type >= counts.types) {
            return std::nullopt;
        }
    }
    return static_cast<std::int32_t>(bigEndian32(bytes + types + type * 6));
}

calendar::DateParts localDateAt(std::time_t time) {
    if (const std::optional<std::int64_t> offset = zoneOffsetAt(time)) {
        const std::int64_t local = static_cast<std::int64_t>(time) + *offset;
        const std::int64_t day =
            local >= 0 ? local / kSecondsPerDay : -((-local + kSecondsPerDay - 1) / kSecondsPerDay);
        if (day >= calendar::kFirstDayNumber && day <= calendar::kLastDayNumber) {
            return calendar::dateOfDayNumber(static_cast<int>(day));
        }
    }
    std::tm local = {};
    localtime_r(&time, &local);
    return calendar::DateParts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

calendar::DateParts localToday() {
    return localDateAt(std::time(nullptr));
}

}  // namespace daywell::services

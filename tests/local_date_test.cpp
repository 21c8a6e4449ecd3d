// The local date, read straight from the time zone's file where that is
// plain, against the C library's localtime_r for every zone the machine has:
// now, each day of two years and the seconds around their changes of offset,
// and times before the first change and past the last one the file lists.
#include "services/clock/local_date.hpp"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

// Restores TZ as it was when the test ends.
class ZoneSetting {
  public:
    ZoneSetting() {
        if (const char* zone = std::getenv("TZ"); zone != nullptr) {
            before_ = zone;
        }
    }
    ~ZoneSetting() {
        if (before_) {
            setenv("TZ", before_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ZoneSetting(const ZoneSetting&) = delete;
    ZoneSetting& operator=(const ZoneSetting&) = delete;

    void set(const std::string& zone) {
        setenv("TZ", zone.c_str(), 1);
        tzset();
    }

  private:
    std::optional<std::string> before_;
};

// Every zone's file name under `folder`, relative to it (posix/ and right/,
// copies and leap-second variants, left out).
void zoneNames(const std::string& folder, const std::string& prefix,
               std::vector<std::string>& names) {
    DIR* directory = opendir((folder + "/" + prefix).c_str());
    if (directory == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." ||
            (prefix.empty() && (name == "posix" || name == "right"))) {
            continue;
        }
        const std::string relative = prefix.empty() ? name : prefix + "/" + name;
        struct stat status = {};
        if (stat((folder + "/" + relative).c_str(), &status) != 0) {
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            zoneNames(folder, relative, names);
            continue;
        }
        std::FILE* file = std::fopen((folder + "/" + relative).c_str(), "rb");
        char magic[4] = {};
        const bool zone = file != nullptr && std::fread(magic, 1, 4, file) == 4 &&
                          std::string(magic, 4) == "TZif";
        if (file != nullptr) {
            std::fclose(file);
        }
        if (zone) {
            names.push_back(relative);
        }
    }
    closedir(directory);
}

std::tm oracle(std::time_t time) {
    std::tm local = {};
    localtime_r(&time, &local);
    return local;
}

TEST(LocalDate, EveryZoneAgreesWithTheCLibrary) {
    std::vector<std::string> names;
    zoneNames("/usr/share/zoneinfo", "", names);
    if (names.empty()) {
        GTEST_SKIP() << "no time zones here (tzdata)";
    }
    ZoneSetting zone;
    const std::time_t now = std::time(nullptr);
    const std::vector<std::time_t> fixed = {
        0,  -1, 86'399, 86'400, -2'208'988'800LL, 951'782'400, 2'147'483'647LL, 4'102'444'800LL,
        now};
    int answeredStraight = 0;
    for (const std::string& name : names) {
        zone.set(name);
        // Each day of 2026 and of 2037, and the second of every change of
        // offset in them (found by halving between two days), with the second
        // before it.
        std::vector<std::time_t> times = fixed;
        for (const std::time_t start : {1'767'225'600LL, 2'114'380'800LL}) {
            for (std::time_t day = start; day < start + 365 * 86'400LL; day += 86'400) {
                times.push_back(day);
                if (oracle(day).tm_gmtoff == oracle(day + 86'400).tm_gmtoff) {
                    continue;
                }
                std::time_t before = day;
                std::time_t after = day + 86'400;
                while (after - before > 1) {
                    const std::time_t middle = before + (after - before) / 2;
                    (oracle(middle).tm_gmtoff == oracle(day).tm_gmtoff ? before : after) = middle;
                }
                times.push_back(before);
                times.push_back(after);
            }
        }
        int wrong = 0;
        for (const std::time_t t : times) {
            const std::tm expected = oracle(t);
            const auto date = daywell::services::localDateAt(t);
            wrong += date.year != expected.tm_year + 1900 || date.month != expected.tm_mon + 1 ||
                             date.day != expected.tm_mday
                         ? 1
                         : 0;
            if (const auto offset = daywell::services::zoneOffsetAt(t)) {
                wrong += *offset != expected.tm_gmtoff ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << name;
        answeredStraight += daywell::services::zoneOffsetAt(now).has_value() ? 1 : 0;
    }
    // The file is what answers today, not the C library, in nearly every zone.
    EXPECT_GT(answeredStraight, static_cast<int>(names.size()) * 9 / 10);
}

TEST(LocalDate, WhatTheFileCannotSayIsTheCLibrarys) {
    ZoneSetting zone;
    const std::time_t now = std::time(nullptr);
    struct Case {
        const char* zone;
        bool straight;  // read from the file
    };
    const Case cases[] = {
        {"Europe/Paris", true},
        {":Europe/Paris", true},
        {"/usr/share/zoneinfo/Asia/Kolkata", true},
        {"EST5EDT,M3.2.0,M11.1.0", false},  // a rule, no file
        {"JST-9", false},
        {"", false},  // UTC, by the C library
        {"No/Such_Zone", false},
        {"../zoneinfo/Europe/Paris", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        if (c.straight &&
            access(("/usr/share/zoneinfo/" + std::string(c.zone)).c_str(), R_OK) != 0 &&
            access(c.zone, R_OK) != 0 &&
            access(("/usr/share/zoneinfo/" + std::string(c.zone + 1)).c_str(), R_OK) != 0) {
            continue;  // no tzdata here
        }
        zone.set(c.zone);
        EXPECT_EQ(daywell::services::zoneOffsetAt(now).has_value(), c.straight);
        const std::tm expected = oracle(now);
        const auto date = daywell::services::localDateAt(now);
        EXPECT_EQ(date.year, expected.tm_year + 1900);
        EXPECT_EQ(date.month, expected.tm_mon + 1);
        EXPECT_EQ(date.day, expected.tm_mday);
    }
    // Past the file's last change, in a zone that keeps summer time, the rule
    // in its footer decides: the C library's.
    zone.set("America/New_York");
    if (access("/usr/share/zoneinfo/America/New_York", R_OK) == 0) {
        EXPECT_FALSE(daywell::services::zoneOffsetAt(4'102'444'800LL).has_value());  // 2100
    }
}

}  // namespace

// The remembered sobriety date, kept only when the user asks for it:
// $XDG_CONFIG_HOME/daywell/sobriety-date (~/.config/daywell/sobriety-date when
// XDG_CONFIG_HOME is unset, empty or not absolute). The file is 0600 in a
// 0700 folder, and is written whole or not at all: a temporary file in the
// same folder, written, flushed to the disk and renamed over the old one.
//
// Only a file Daywell wrote is read or replaced. Anything else in its place (a
// symbolic link, which is never followed, a folder, a file of other content, a
// file that cannot be read) is an error that names the file, and is left as it
// is; `daywell --forget` removes what is there.
#pragma once

#include <optional>
#include <string>

#include "calendar/dates.hpp"

namespace daywell::app {

struct Recalled {
    bool ok = false;                          // false: `error` says why
    std::optional<calendar::DateParts> date;  // none when nothing is remembered
    std::string error;
};

// The remembered date, if any.
Recalled recallDate();

// Remembers `date` (a real date); an error message, or empty on success.
std::string rememberDate(const calendar::DateParts& date);

// Removes the remembered date (nothing to do when there is none); an error
// message, or empty on success.
std::string forgetDate();

}  // namespace daywell::app

// The remembered sobriety date, kept only when the user asks for it:
// $XDG_CONFIG_HOME/daywell/sobriety-date (~/.config/daywell/sobriety-date when
// XDG_CONFIG_HOME is unset, empty or not absolute). The file is 0600 in a
// 0700 folder, and is written whole or not at all: a temporary file in the
// same folder, written, flushed to the disk and renamed over the old one.
//
// Only a file Daywell wrote is read or replaced. Anything else in its place (a
// symbolic link, which is never followed, a folder, a file of other content, a
// file that cannot be read) is an error that names the file, and is left as it
// is; `daywell --forget` removes what is there. A folder or file that is not
// the user's own, or that group or others can write, is not trusted, as ssh
// does for its own folder: an error that says which and how to mend it.
#pragma once

#include <optional>
#include <string>

#include "calendar/dates.hpp"
#include "services/result.hpp"

namespace daywell::app {

// The remembered date, if any: none when nothing is remembered.
services::Result<std::optional<calendar::DateParts>> recallDate();

// Remembers `date` (a real date).
services::Result<void> rememberDate(const calendar::DateParts& date);

// Removes the remembered date (nothing to do when there is none).
services::Result<void> forgetDate();

}  // namespace daywell::app

// The kept store: the counters Daywell remembers for the user, each with the
// first day of its current streak, its per-day amount and its past streaks,
// kept only when the user asks for it, in $XDG_CONFIG_HOME/daywell/sobriety-date
// (~/.config/daywell/sobriety-date when XDG_CONFIG_HOME is unset, empty or not
// absolute). The file is 0600 in a 0700 folder.
//
// The file has one of two shapes. While the store holds nothing but the
// unnamed counter's date, it is two lines, as every Daywell has written it:
//
//   daywell sobriety date
//   1991-03-20
//
// Anything more (a name, a per-day amount, a past streak) is written in the
// versioned shape: a first line naming the format and its version, then one
// record a line, its fields parted by tabs. First every counter: its line (its
// start, then its name, none for the unnamed counter), then its per-day
// amount, if any (the amount, then the unit when there is one); the unnamed
// counter first, then by name. Then the past streaks of each counter that has
// any, in the same order: a "streaks" line naming the counter as its line
// does, then its streaks, oldest first (start, end, and the note when there is
// one). The counters stand first so that --print, which needs no history,
// reads them alone and stops at the first "streaks" line.
//
//   daywell-store 1
//   counter	1991-03-20
//   counter	2024-05-01	smoking
//   per-day	20	cigarettes
//   streaks	smoking
//   past	2023-01-01	2024-04-30	the move
//
// In a text field a backslash is written "\\", a tab "\t", a line feed "\n"
// and a carriage return "\r", so that every text comes back as it was given.
//
// Every change is made under an exclusive lock (flock on the folder): the
// store is read, changed, and written whole into a temporary file that is
// renamed over the old one (app/whole_file.hpp), so that two Daywells at once
// never lose each other's change and a SIGKILL at any moment leaves the old
// store or the new one. Reads take the lock shared.
//
// Only a file Daywell wrote is read or replaced. Anything else in its place (a
// symbolic link, which is never followed, a folder, a file of other content or
// of a later version, a file that cannot be read) is an error that names the
// file (and the line at fault), and it is left as it is; a bare `daywell
// --forget` removes what is there (but a folder, or a damaged store of
// counters, whose other counters it would lose). A folder or file that is not the user's
// own, or that group or others can write, is not trusted, as ssh does for its
// own folder: an error that says which and how to mend it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/history.hpp"
#include "answer/saved.hpp"
#include "calendar/dates.hpp"
#include "services/result.hpp"
#include "services/unique_fd.hpp"

namespace daywell::app {

struct Counter {
    std::optional<std::string> name;       // none for the unnamed counter
    calendar::DateParts start;             // the first day of the current streak
    std::optional<answer::PerDay> perDay;  // what is saved each sober day, if kept
    std::vector<answer::Streak> past;      // oldest first, each ended before the next began

    friend bool operator==(const Counter&, const Counter&) = default;
};

// Every counter, the unnamed one first, then by name (in code point order).
struct Store {
    std::vector<Counter> counters;

    friend bool operator==(const Store&, const Store&) = default;
};

// The counter of that name (none: the unnamed one), or nullptr.
Counter* findCounter(Store& store, const std::optional<std::string>& name);
const Counter* findCounter(const Store& store, const std::optional<std::string>& name);

// Puts a counter of a name not yet there in its place.
void placeCounter(Store& store, Counter counter);

// "the counter 'smoking'" or "the unnamed counter", for messages.
std::string counterWords(const std::optional<std::string>& name);

// The store's text in the shape it needs (see above), and the store a text
// holds, or why not ("line 3: ..."). `readStoreText` checks everything a
// store must be: real dates, the order of the counters and of the streaks.
// How much of the store a reading takes: everything, or the counters alone
// (for --print and --show, which need no history), which stops at the first
// "streaks" line. Whatever a reading takes is checked whole; the streaks are
// checked by every reading that takes them, which every change does first.
enum class StoreDetail { histories, counters };

std::string storeText(const Store& store);
services::Result<Store> readStoreText(std::string_view text,
                                      StoreDetail detail = StoreDetail::histories);

// The store as it is now (empty when nothing is kept), read under a shared lock.
services::Result<Store> readStore(StoreDetail detail = StoreDetail::histories);

// A change in progress: the folder, locked for this process alone until the
// change goes out of scope, and the store read under the lock.
struct StoreChange {
    services::UniqueFd folder;
    std::string folderPath;
    Store store;
};

// Opens the folder, locks it and reads the store. A missing folder is made
// (0700, with any missing folder above it) when `create`; otherwise the
// change begins with no folder and an empty store, and can only find that
// nothing is kept.
services::Result<StoreChange> beginChange(bool create);

// Writes `change.store` whole in place of the old one; with no counter left,
// the file is removed instead. The lock is held until the change goes. The
// store is never written into its file in place, as --output may be: a file
// that cannot be renamed over (a mount point) or a folder that refuses the
// new file is refused, and the old store stays whole.
services::Result<void> commitChange(StoreChange& change);

// `daywell --forget`: the unnamed counter goes. The file goes with it when
// nothing else is kept there, and so does anything else at its name that is
// no store of counters (a file of another content, a symbolic link) but a
// folder; a damaged store of counters is refused and left as it is. The
// number of past streaks the unnamed counter had, which went with it.
services::Result<std::size_t> forgetUnnamed();

// The store file's path, for messages.
services::Result<std::string> storePath();

// Whether `path` names the store file itself (through links, or as another
// name of the same file): a file written there would take the store's place.
bool isStoreFile(const std::string& path);

}  // namespace daywell::app

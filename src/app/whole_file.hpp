// A file replaced whole or not at all: the new contents go into a temporary
// file in the same folder, which is flushed to the disk and then renamed over
// the name, so that at every moment the name holds either the old file or the
// new one. Where the file system can, the temporary file has no name while it
// is written (O_TMPFILE): only once it is whole is it linked as ".daywell-tmp-XXXXXX"
// and at once renamed, so that a program killed meanwhile leaves nothing
// behind; elsewhere it is made under such a name, short enough to fit beside
// any name. On any failure, and on a terminating signal that arrives
// meanwhile, the temporary file is removed and the old file is left as it
// was. A name of that shape left by a program killed at the wrong moment is
// removed by a later one, once it is a minute old. The remembered date and
// --output both write this way:
//
//   auto temporary = createTemporary(folderFd, "sobriety-date", 0600);
//   if (!temporary) { ...the folder cannot be written... }
//   if (const auto put = commitTemporary(*temporary, text); !put) { ...nothing changed... }
#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "services/result.hpp"
#include "services/unique_fd.hpp"

namespace daywell::app {

// The temporary file of one replacement, while it exists. The terminating
// signals are held back for as long: one that comes meanwhile stops the
// rename, and once the temporary file is gone it takes its course (its
// default action ends the program, as it would have; a handler sees it).
// Its descriptor is closed by its owner; going out of scope, it removes the
// temporary file's name unless it was renamed, and then lets the signals
// through again.
struct Temporary {
    int folderFd = -1;
    services::UniqueFd file;
    std::string name;       // the file's name in the folder
    std::string temporary;  // the temporary file's name in the folder, while it has one
    bool unnamed = false;   // made with no name (O_TMPFILE), until it is linked
    bool holdsSignals = false;
    sigset_t previousMask{};

    Temporary() = default;
    Temporary(Temporary&& other) noexcept;
    Temporary& operator=(Temporary&&) = delete;
    ~Temporary();
};

// Makes the temporary file for `name` in the folder open as `folderFd`. A
// new file is given `mode` less the umask; a regular file already at the
// name keeps its permissions (and its owner, where that can be given). Fails
// with the system's words ("Permission denied") when the folder cannot be
// written, and gives the error's number in `error` when one is asked for.
// First it removes the folder's temporary files of this shape that are the
// user's and more than a minute old (removeLeftovers).
services::Result<Temporary> createTemporary(int folderFd, const std::string& name, mode_t mode,
                                            int* error = nullptr);

// Writes all of `text` into the temporary file, flushes it to the disk and
// renames it over the name. Fails with the system's words ("No space left on
// device", "Device or resource busy" for a name that is a mount point, or
// "stopped by a signal"), giving the error's number in `error` when one is
// asked for (0 for the signal), and then nothing was changed.
services::Result<void> commitTemporary(Temporary& temporary, std::string_view text,
                                       int* error = nullptr);

// Removes from the folder open as `folderFd` each regular file named as the
// temporary files are (".daywell-tmp-" and six letters or digits) that belongs to
// the user and was last changed at least `ageSeconds` ago: what a program
// killed between the temporary file's link and its rename left behind.
void removeLeftovers(int folderFd, long ageSeconds);

// The names in the folder open as `folderFd` ("." and ".." among them), none
// when it cannot be listed. The folder's descriptor stays open.
std::vector<std::string> folderNames(int folderFd);

// The whole of an open file, read from where it stands to its end (a file
// shortened meanwhile gives what is left); `expected`, its size when known,
// spares the text's growing. Fails with the system's words.
services::Result<std::string> readAll(int fd, std::size_t expected = 0);

}  // namespace daywell::app

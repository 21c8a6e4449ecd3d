// The program's own output: plain checked writes, no stream library
// (services/write_all.hpp writes). Every write to standard output or a file
// is checked and its failure returned, worded for main to report as
// "daywell: write error: No space left on device", with exit status 1; a
// closed pipe ends the output quietly. Text the user gave is quoted before it
// is echoed, so that no control byte reaches the terminal.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "services/result.hpp"

namespace daywell::app {

// What an output holds: a picture (PNG) is never written to a terminal.
enum class Content { text, picture };

// The refusal of a picture for a terminal on standard output, and its exit status.
inline constexpr std::string_view kPictureToTerminal =
    "a PNG picture is not written to a terminal: redirect standard output, or give --output FILE";
inline constexpr int kPictureStatus = 2;

// Writes `text` to standard output. Fails with "write error: ..." (with
// "Bad file descriptor" when standard output was closed), or with no words at
// all when the reader of a pipe has gone (it wants no more); a picture for a
// terminal with kPictureToTerminal.
services::Result<void> writeStandardOutput(std::string_view text, Content content = Content::text);

// Writes all of `text` into a file open as `fd` (services::writeAll); fails
// with the system's words ("No space left on device"; "Broken pipe" for a
// FIFO whose reader has gone).
services::Result<void> writeTo(int fd, std::string_view text);

// Writes `text` to the file `path`, following its symbolic links as the
// kernel does, but for one in a sticky folder that everyone may write (/tmp)
// that is neither the user's nor the folder's owner's, which is refused
// ("Permission denied"). A name of one of the program's own open descriptors
// (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N), or a link to one, is
// written through that descriptor where it stands, as standard output is. A
// regular file is replaced whole or not at all (app/whole_file.hpp), keeping
// its permissions; a new one is made `newFileMode` less the umask. What is
// not a regular file (a device, a FIFO, another process's descriptor) is
// written in place, and so is a regular file that cannot be replaced but can
// be written (its folder refuses new files, or it is a mount point): emptied,
// written and flushed, not atomically. A picture is refused for a terminal,
// exit status 2. Fails with "cannot write 'PATH': ..." when it cannot be made
// or opened, "write error on 'PATH': ..." when writing it failed.
services::Result<void> writeFile(const std::string& path, std::string_view text,
                                 mode_t newFileMode = 0666, Content content = Content::text);

// Opens /dev/null, for reading only, on each of descriptors 0, 1 and 2 that
// is closed, so that no file the program opens later takes one of their
// numbers: a closed input is then the end of input, and a write to a closed
// output fails as it would have, with "Bad file descriptor" (the program
// ends with "daywell: write error: Bad file descriptor", exit status 1). One
// that a library loaded before the program opened (it is closed on exec, so
// it was never inherited) is moved out of the way first: the standard one was
// closed. Called first thing, before anything else opens a file; fails with the
// system's words when /dev/null cannot be opened.
services::Result<void> openClosedStandardDescriptors();

// "daywell: MESSAGE" and a line feed on standard error.
void reportError(std::string_view message);

// Reports `failure` on standard error as its text asks (services/result.hpp:
// after "daywell: ", whole, or not at all) and gives its exit status.
int reportFailure(const services::Failure& failure);

// `text` quoted as a shell would read it back, in the manner of coreutils'
// shell-escape quoting: in single quotes, with each control byte (and each
// byte that is not part of valid UTF-8, or is a C1 control) written as
// $'\ooo' outside them and a single quote as \'. "--\e[31mx" gives
// '--'$'\033''[31mx'.
std::string quoted(std::string_view text);

}  // namespace daywell::app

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

// Writes `text` to standard output. Fails with "write error: ...", or with
// no words at all when the reader of a pipe has gone (it wants no more).
services::Result<void> writeStandardOutput(std::string_view text);

// Writes all of `text` into a file open as `fd` (services::writeAll); fails
// with the system's words ("No space left on device"; "Broken pipe" for a
// FIFO whose reader has gone).
services::Result<void> writeTo(int fd, std::string_view text);

// Writes `text` to the file `path`. A regular file (or the one a symbolic
// link names) is replaced whole or not at all (app/whole_file.hpp), keeping
// its permissions; a new one is made `newFileMode` less the umask; a device or a FIFO is written in
// place. Fails with "cannot write 'PATH': ..." when it cannot be made or opened, "write error on
// 'PATH': ..." when writing it failed.
services::Result<void> writeFile(const std::string& path, std::string_view text,
                                 mode_t newFileMode = 0666);

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (for
// reading on 0, for writing on 1 and 2), so that no file the program opens
// later takes one of their numbers: a closed input is then the end of input,
// and a closed output takes what is written. Called first thing, before
// anything else opens a file; fails with the system's words when /dev/null
// cannot be opened.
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

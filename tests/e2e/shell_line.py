#!/usr/bin/env python3
"""Types command lines into a real interactive shell, Tab keys and all.

Usage: shell_line.py SHELL-COMMAND... -- LINE...

The shell runs in a pseudo-terminal of 200 x 50 and is expected to print READY
when its start-up file has run, to show a prompt with PROMPT> in it, and to
define `daywell` as a function that prints "ARGS:<its arguments>:END". Each
LINE ({tab} for the Tab key) is typed once a prompt shows, then the Enter key,
so that the shell's own line editor reads it, splits it into words as it
does and runs its completion. For each LINE one JSON object is printed on a
line of its own: "args", the arguments the command line ended with, and
"shown", what the terminal showed (escape sequences taken out) from the line
typed to the arguments: a list of completions, if one was shown.
"""

import fcntl
import json
import os
import pty
import re
import select
import struct
import sys
import termios
import time

DEADLINE = 60  # seconds for the shell to answer: a stuck shell, not a speed check


def main():
    split = sys.argv.index("--")
    command, lines = sys.argv[1:split], sys.argv[split + 1:]
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(command[0], command)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 200, 0, 0))
    seen = b""

    def wait_for(pattern, start):
        nonlocal seen
        end = time.monotonic() + DEADLINE
        while True:
            match = re.compile(pattern).search(seen, start)
            if match:
                return match
            ready, _, _ = select.select([fd], [], [], max(0.0, end - time.monotonic()))
            if not ready:
                sys.exit(f"shell_line: no {pattern!r} from the shell; it showed {seen[-400:]!r}")
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                sys.exit(f"shell_line: the shell ended; it showed {seen[-400:]!r}")
            seen += chunk

    at = wait_for(rb"READY", 0).end()
    for line in lines:
        at = wait_for(rb"PROMPT>", at).end()
        os.write(fd, line.replace("{tab}", "\t").encode() + b"\r")
        ran = wait_for(rb"ARGS:(.*?):END\r?\n", at)
        shown = re.sub(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|\x1b[=>]|[\r\x07]", b"",
                       seen[at:ran.start()])
        print(json.dumps({"args": ran.group(1).decode(errors="replace"),
                          "shown": shown.decode(errors="replace")}))
        at = ran.end()
    os.write(fd, b"exit\r")
    os.close(fd)
    os.waitpid(pid, 0)


main()

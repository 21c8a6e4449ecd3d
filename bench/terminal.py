#!/usr/bin/env python3
"""The terminal figures, side by side with their anchors, as a markdown table.

  bench/terminal.py DAYWELL [--runs N]

Each run starts a program on a new 80 x 30 pseudo-terminal with its keys
already waiting as input, and is timed from the fork to its exit, with all it
wrote read. The runs are taken in turn, one of each kind after the other, so
that the machine's ups and downs fall on all of them alike; the table gives
medians.

- The whole terminal run: title, "y", the sobriety date 03-20-1991, the results
  screen and "q" to leave, against `dialog --infobox hello 5 20` in the same
  kind of pseudo-terminal (which starts curses, draws one box and ends).
- The same run leaving with Esc instead of "q", against the "q" run: the moment
  Esc waits for the rest of a possible key sequence.
- The bytes each writes to the terminal.

Every program runs without the privilege to set the machine's clock (dropped
from the bounding set before exec; no clock is ever written here). Needs
dialog (Debian's package of that name).
"""
import argparse
import ctypes
import fcntl
import os
import select
import shutil
import statistics
import struct
import sys
import termios
import time

ROWS, COLUMNS = 30, 80
PR_CAPBSET_DROP = 24
CAP_SYS_TIME = 25

ENVIRONMENT = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "LINES", "COLUMNS", "ESCDELAY")}
ENVIRONMENT.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")

libc = ctypes.CDLL(None, use_errno=True)


def run_in_pty(argv, typed):
    """Runs argv on a new 80 x 30 pseudo-terminal with `typed` waiting as input.
    Gives (seconds from fork to exit, bytes it wrote, exit status)."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    if typed:
        os.write(master, typed)
    started = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        try:
            os.close(master)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            if slave > 2:
                os.close(slave)
            libc.prctl(PR_CAPBSET_DROP, CAP_SYS_TIME, 0, 0, 0)  # fails harmlessly without it
            os.execvpe(argv[0], argv, ENVIRONMENT)
        finally:
            os._exit(127)
    os.close(slave)
    written = 0
    while True:
        ready, _, _ = select.select([master], [], [], 10)
        if not ready:
            break
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        written += len(chunk)
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - started
    os.close(master)
    return elapsed, written, os.waitstatus_to_exitcode(status)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("daywell", help="the daywell binary")
    parser.add_argument("--runs", type=int, default=40, help="runs of each kind (default 40)")
    options = parser.parse_args()
    if shutil.which("dialog") is None:
        sys.exit("bench/terminal.py: dialog is not installed (apt-get install dialog)")
    daywell = os.path.abspath(options.daywell)

    kinds = {
        "q": ([daywell, "--terminal"], b"y03-20-1991q"),
        "esc": ([daywell, "--terminal"], b"y03-20-1991\x1b"),
        "dialog": (["dialog", "--infobox", "hello", "5", "20"], b""),
    }
    times = {kind: [] for kind in kinds}
    written = {kind: [] for kind in kinds}
    for kind, (argv, typed) in kinds.items():  # warm-up, and a check that each works
        _, _, status = run_in_pty(argv, typed)
        if status != 0:
            sys.exit(f"bench/terminal.py: {' '.join(argv)} ended with status {status}")
    order = list(kinds)
    for turn in range(options.runs):
        for kind in order[turn % len(order):] + order[:turn % len(order)]:
            argv, typed = kinds[kind]
            elapsed, count, status = run_in_pty(argv, typed)
            if status != 0:
                sys.exit(f"bench/terminal.py: {' '.join(argv)} ended with status {status}")
            times[kind].append(elapsed)
            written[kind].append(count)

    median = {kind: statistics.median(values) * 1000 for kind, values in times.items()}
    low = {kind: min(values) * 1000 for kind, values in times.items()}
    size = {kind: statistics.median(values) for kind, values in written.items()}

    print("| figure | Daywell | anchor | ratio |")
    print("|---|---|---|---|")
    print(f"| whole terminal run in an 80 × 30 pty, \"y03-20-1991q\" typed ahead, wall "
          f"(median; fastest) | {median['q']:.2f} ms; {low['q']:.2f} ms "
          f"| `dialog --infobox hello 5 20` in the same pty: {median['dialog']:.2f} ms; "
          f"{low['dialog']:.2f} ms | {median['q'] / median['dialog']:.2f} |")
    print(f"| the same run ending with Esc instead of \"q\" (median) | {median['esc']:.2f} ms "
          f"| the \"q\" run: {median['q']:.2f} ms | + {median['esc'] - median['q']:.1f} ms |")
    print(f"| bytes written to the terminal by that run | {size['q']:.0f} "
          f"| `dialog --infobox hello 5 20`: {size['dialog']:.0f} "
          f"| {size['q'] / size['dialog']:.2f} |")
    print()
    print(f"{options.runs} runs of each, taken in turn; {os.cpu_count()} logical processors.")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The terminal figures, side by side with their anchors and their floor, as a
markdown table.

  bench/terminal.py DAYWELL --floor TERMINAL_FLOOR [--curses-floor CURSES_FLOOR]
                    [--runs N] [--keys N] [--json FILE]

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
- The floor of all of them: TERMINAL_FLOOR (bench/terminal_floor.c), a C
  program on terminfo that takes the terminal, draws daywell's results frame
  once, reads the keys typed ahead until "q" (or Esc) and gives the terminal
  back, given the same keys in the same kind of pseudo-terminal.
- The curses floor, CURSES_FLOOR (bench/terminal_curses_floor.c): the same
  job done as a curses program does it (newterm, one refresh, wget_wch with
  the keypad's keys decoded and the same 25 ms escape delay, endwin), the
  least program that draws as daywell's terminal does; measured in the same
  turns, when given.
- The peak resident memory of the whole run, of dialog's and of the floor's
  (GNU time's %M, run inside the pseudo-terminal), in turn.
- Key to frame: daywell at its date field and the floor with --echo, each on
  its own pseudo-terminal, side by side; in turn, a byte is written into each
  ("1", then DEL to take it away), and the time runs to the last byte of the
  frame that answers it (the last read before 30 ms without output).

Ratios against the anchor and the floor are medians of the turns' ratios.
--json FILE also writes the figures there, for bench/run.

Every program runs without the privilege to set the machine's clock (dropped
from the bounding set before exec; no clock is ever written here). Needs
dialog (Debian's package of that name).
"""
import argparse
import ctypes
import fcntl
import json
import os
import select
import shutil
import statistics
import struct
import sys
import tempfile
import termios
import time

ROWS, COLUMNS = 30, 80
PR_CAPBSET_DROP = 24
CAP_SYS_TIME = 25

ENVIRONMENT = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "LINES", "COLUMNS", "ESCDELAY")}
ENVIRONMENT.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")

libc = ctypes.CDLL(None, use_errno=True)


QUIET = 0.03  # seconds without output after which a frame counts as written


def spawn_in_pty(argv, typed=b""):
    """Starts argv on a new 80 x 30 pseudo-terminal with `typed` waiting as
    input; gives (pid, the terminal's master side, the time of the fork)."""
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
    return pid, master, started


def run_in_pty(argv, typed):
    """Runs argv on a new 80 x 30 pseudo-terminal with `typed` waiting as input.
    Gives (seconds from fork to exit, bytes it wrote, exit status)."""
    pid, master, started = spawn_in_pty(argv, typed)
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


def peak_in_pty(argv, typed, report):
    """GNU time's peak resident memory (KiB) of argv run on a new pseudo-terminal."""
    _, _, status = run_in_pty(["/usr/bin/time", "-f", "%M", "-o", report] + argv, typed)
    if status != 0:
        sys.exit(f"bench/terminal.py: {' '.join(argv)} ended with status {status} under GNU time")
    with open(report) as f:
        return int(f.read().split()[-1])


def read_frame(master, first_wait=5.0):
    """Reads what the program writes until QUIET seconds pass without output;
    gives the time the last byte was read, or None if nothing came."""
    last = None
    wait = first_wait
    while True:
        ready, _, _ = select.select([master], [], [], wait)
        if not ready:
            return last
        try:
            chunk = os.read(master, 65536)
        except OSError:
            return last
        if not chunk:
            return last
        last = time.perf_counter()
        wait = QUIET


def key_to_frame(programs, keys):
    """Each program (name: (argv, keys to give it first)) on its own
    pseudo-terminal; `keys` turns, each writing one byte into every terminal in
    turn. Gives {name: [seconds from the byte written to the frame's last byte]}."""
    running = {}
    try:
        for name, (argv, prelude) in programs.items():
            pid, master, _ = spawn_in_pty(argv)
            running[name] = (pid, master)
            read_frame(master)
            for byte in prelude:
                os.write(master, bytes([byte]))
                read_frame(master)
        times = {name: [] for name in programs}
        names = list(programs)
        cycle = [b"1", b"\x7f"]
        for turn in range(keys):
            for name in names if turn % 2 == 0 else names[::-1]:
                _, master = running[name]
                written = time.perf_counter()
                os.write(master, cycle[turn % len(cycle)])
                drawn = read_frame(master, 2.0)
                if drawn is None:
                    sys.exit(f"bench/terminal.py: {name} wrote nothing within 2 s of a key")
                times[name].append(drawn - written)
        return times
    finally:
        for pid, master in running.values():
            os.close(master)  # a hang-up: each program ends
            for _ in range(100):
                if os.waitpid(pid, os.WNOHANG)[0] != 0:
                    break
                time.sleep(0.02)
            else:
                os.kill(pid, 9)
                os.waitpid(pid, 0)


def pair_ratio(first, second):
    return statistics.median(a / b for a, b in zip(first, second))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("daywell", help="the daywell binary")
    parser.add_argument("--floor", required=True, help="the floor program (bench/terminal_floor.c)")
    parser.add_argument("--curses-floor",
                        help="the curses floor program (bench/terminal_curses_floor.c)")
    parser.add_argument("--runs", type=int, default=40, help="runs of each kind (default 40)")
    parser.add_argument("--keys", type=int, default=200, help="keys for key to frame (default 200)")
    parser.add_argument("--json", help="also write the figures here, as JSON")
    options = parser.parse_args()
    if shutil.which("dialog") is None:
        sys.exit("bench/terminal.py: dialog is not installed (apt-get install dialog)")
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("bench/terminal.py: GNU time is not installed (apt-get install time)")
    daywell = os.path.abspath(options.daywell)
    floor = os.path.abspath(options.floor)
    if not os.access(floor, os.X_OK):
        sys.exit(f"bench/terminal.py: the floor program {floor} is missing (bench/run builds it)")
    curses_floor = options.curses_floor and os.path.abspath(options.curses_floor)
    if curses_floor and not os.access(curses_floor, os.X_OK):
        sys.exit(f"bench/terminal.py: the curses floor {curses_floor} is missing "
                 "(bench/run builds it)")

    typed = b"y03-20-1991q"
    kinds = {
        "q": ([daywell, "--terminal"], typed),
        "esc": ([daywell, "--terminal"], b"y03-20-1991\x1b"),
        "dialog": (["dialog", "--infobox", "hello", "5", "20"], b""),
        "floor": ([floor], typed),
        "floor_esc": ([floor], b"y03-20-1991\x1b"),
    }
    if curses_floor:
        kinds["curses"] = ([curses_floor], typed)
        kinds["curses_esc"] = ([curses_floor], b"y03-20-1991\x1b")
    times = {kind: [] for kind in kinds}
    written = {kind: [] for kind in kinds}
    for kind, (argv, keys) in kinds.items():  # warm-up, and a check that each works
        _, _, status = run_in_pty(argv, keys)
        if status != 0:
            sys.exit(f"bench/terminal.py: {' '.join(argv)} ended with status {status}")
    order = list(kinds)
    for turn in range(options.runs):
        for kind in order[turn % len(order):] + order[:turn % len(order)]:
            argv, keys = kinds[kind]
            elapsed, count, status = run_in_pty(argv, keys)
            if status != 0:
                sys.exit(f"bench/terminal.py: {' '.join(argv)} ended with status {status}")
            times[kind].append(elapsed)
            written[kind].append(count)

    peaks = {kind: [] for kind in ("q", "dialog", "floor") + (("curses",) if curses_floor else ())}
    peak_runs = max(10, options.runs // 2)
    with tempfile.TemporaryDirectory() as work:
        report = os.path.join(work, "peak")
        for turn in range(peak_runs):
            order = list(peaks)
            for kind in order[turn % len(order):] + order[:turn % len(order)]:
                argv, keys = kinds[kind]
                peaks[kind].append(peak_in_pty(argv, keys, report))

    echoes = {"daywell": ([daywell, "--terminal"], b"y"), "floor": ([floor, "--echo"], b"")}
    if curses_floor:
        echoes["curses"] = ([curses_floor, "--echo"], b"")
    latency = key_to_frame(echoes, options.keys)

    median = {kind: statistics.median(values) * 1000 for kind, values in times.items()}
    low = {kind: min(values) * 1000 for kind, values in times.items()}
    size = {kind: statistics.median(values) for kind, values in written.items()}
    peak = {kind: statistics.median(values) for kind, values in peaks.items()}
    key = {name: statistics.median(values) * 1000 for name, values in latency.items()}
    figures = {
        "run": {"daywell": median["q"], "anchor": median["dialog"], "floor": median["floor"],
                "anchor_ratio": pair_ratio(times["q"], times["dialog"]),
                "floor_ratio": pair_ratio(times["q"], times["floor"])},
        "peak": {"daywell": peak["q"], "anchor": peak["dialog"], "floor": peak["floor"],
                 "anchor_ratio": pair_ratio(peaks["q"], peaks["dialog"]),
                 "floor_ratio": pair_ratio(peaks["q"], peaks["floor"])},
        "esc": {"daywell": median["esc"] - median["q"],
                "floor": median["floor_esc"] - median["floor"]},
        "key": {"daywell": key["daywell"], "floor": key["floor"],
                "floor_ratio": pair_ratio(latency["daywell"], latency["floor"])},
        "bytes": {"daywell": size["q"], "anchor": size["dialog"], "floor": size["floor"]},
    }
    if curses_floor:
        figures["curses"] = {
            "run": median["curses"], "run_ratio": pair_ratio(times["q"], times["curses"]),
            "peak": peak["curses"], "peak_ratio": pair_ratio(peaks["q"], peaks["curses"]),
            "esc": median["curses_esc"] - median["curses"],
            "key": key["curses"], "key_ratio": pair_ratio(latency["daywell"], latency["curses"]),
            "bytes": size["curses"]}
    if options.json:
        with open(options.json, "w") as f:
            json.dump(figures, f)

    c = figures.get("curses")
    rows = [
        ["figure", "Daywell", "anchor", "Daywell / anchor", "terminfo floor",
         "Daywell / terminfo floor"] + (["curses floor", "Daywell / curses floor"] if c else []),
        [f"whole terminal run in an 80 × 30 pty, \"y03-20-1991q\" typed ahead, wall "
         f"(median; fastest)", f"{median['q']:.2f} ms; {low['q']:.2f} ms",
         f"`dialog --infobox hello 5 20` in the same pty: {median['dialog']:.2f} ms; "
         f"{low['dialog']:.2f} ms",
         f"{median['q'] / median['dialog']:.2f} (median of the turns' ratios "
         f"{figures['run']['anchor_ratio']:.2f})",
         f"the same keys: {median['floor']:.2f} ms; {low['floor']:.2f} ms",
         f"{figures['run']['floor_ratio']:.2f}"]
        + ([f"the same keys: {median['curses']:.2f} ms; {low['curses']:.2f} ms",
            f"{c['run_ratio']:.2f}"] if c else []),
        [f"the same run, peak resident memory (GNU time %M, median of {peak_runs})",
         f"{peak['q']:,.0f} KiB", f"dialog: {peak['dialog']:,.0f} KiB",
         f"{figures['peak']['anchor_ratio']:.2f}", f"{peak['floor']:,.0f} KiB",
         f"{figures['peak']['floor_ratio']:.2f}"]
        + ([f"{c['peak']:,.0f} KiB", f"{c['peak_ratio']:.2f}"] if c else []),
        ["the same run ending with Esc instead of \"q\" (median)", f"{median['esc']:.2f} ms",
         f"the \"q\" run: {median['q']:.2f} ms", f"{median['esc'] - median['q']:+.1f} ms",
         f"its Esc run: {median['floor_esc']:.2f} ms",
         f"{median['floor_esc'] - median['floor']:+.1f} ms for the floor"]
        + ([f"its Esc run: {median['curses_esc']:.2f} ms", f"{c['esc']:+.1f} ms for the floor"]
           if c else []),
        [f"key to frame at the date field: a byte written into the pty to the frame's last "
         f"byte read (median of {options.keys})", f"{key['daywell']:.2f} ms", "—", "",
         f"with --echo: {key['floor']:.2f} ms", f"{figures['key']['floor_ratio']:.2f}"]
        + ([f"with --echo: {c['key']:.2f} ms", f"{c['key_ratio']:.2f}"] if c else []),
        ["bytes written to the terminal by that run", f"{size['q']:.0f}",
         f"`dialog --infobox hello 5 20`: {size['dialog']:.0f}",
         f"{size['q'] / size['dialog']:.2f}", f"{size['floor']:.0f}",
         f"{size['q'] / size['floor']:.2f}"]
        + ([f"{c['bytes']:.0f}", f"{size['q'] / c['bytes']:.2f}"] if c else []),
    ]
    print("| " + " | ".join(rows[0]) + " |")
    print("|" + "---|" * len(rows[0]))
    for cells in rows[1:]:
        print("| " + " | ".join(cells) + " |")
    print()
    print(f"{options.runs} runs of each, taken in turn; {os.cpu_count()} logical processors.")


if __name__ == "__main__":
    main()

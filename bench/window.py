#!/usr/bin/env python3
"""The window's figures, under a private Xvfb, printed as a markdown table.

  bench/window.py BUILD_DIR [--runs N] [--keys N,N...] [--latency-keys N] [--json FILE]

- Start to first complete frame: `daywell --window` against the bare SDL2
  program BUILD_DIR/daywell_window_first_frame (bench/window_first_frame.c:
  the same hints, the same window, one frame; the anchor) and against the
  floor, BUILD_DIR/daywell_window_floor (bench/window_floor.c: a window of the
  same size filled once), each with BUILD_DIR/daywell_first_frame_exit.so
  preloaded (bench/first_frame_exit.c), which ends it once its first frame
  has reached the X server; start to exit, the three run in turn, medians,
  and the medians of the turns' ratios.
- Key to changed pixels: daywell at its date field and the floor with --echo
  (which repaints one text cell on each key), both shown side by side, each
  given in turn a key through XTest ("1", then BackSpace to take it away);
  the time runs from the key to the X Damage event on its window
  (BUILD_DIR/daywell_key_to_pixel, bench/key_to_pixel.c).
- Peak resident memory of a whole run (GNU time's %M): daywell given "y", a
  sobriety date and Esc through XTest, the floor with --echo given the same
  keys, and the anchor's one frame, in turn.
- Keys typed ahead: N keys (1,000 and 100,000 by default) sent to the window
  at once through XTest, each an answer that brings the title screen back,
  then a sobriety date and Esc: from the first key sent to daywell's exit,
  against the time the keys take to send; and the cost a key (the goal: at
  most 20 µs), that time less a run's without the N keys (its start at the
  first key, the date and Esc, the exit), over N. The median of a few runs
  for each N, in turn with the run without them.

Needs Xvfb (xvfb), xdotool, GNU time and the X libraries SDL2 uses (libX11,
libXtst). Runs daywell without the privilege to set the machine's clock.
--json FILE also writes the figures there, for bench/run.
"""
import argparse
import ctypes
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def start_xvfb(work):
    display_file = os.path.join(work, "display")
    with open(display_file, "w") as out:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(out.fileno()), "-screen", "0",
                                 "2560x1024x24", "-nolisten", "tcp", "-noreset"],
                                pass_fds=(out.fileno(),), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    for _ in range(200):
        with open(display_file) as f:
            number = f.read().strip()
        if number:
            return xvfb, ":" + number
        if xvfb.poll() is not None:
            break
        time.sleep(0.05)
    xvfb.kill()
    raise SystemExit("window.py: Xvfb did not start")


def unprivileged():
    """The prefix that runs a program without the privilege to set the clock."""
    probe = subprocess.run(["setpriv", "--bounding-set", "-sys_time", "--", "true"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if probe.returncode == 0:
        return ["setpriv", "--bounding-set", "-sys_time", "--"]
    return ["setpriv", "--no-new-privs", "--"]


def timed(argv, env):
    started = time.perf_counter()
    finished = subprocess.run(argv, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - started
    if finished.returncode != 0:
        raise SystemExit(f"window.py: {' '.join(argv)} ended with {finished.returncode}: "
                         f"{finished.stderr.decode(errors='replace').strip()}")
    return elapsed


class XTest:
    """Keys sent to the focused window as if typed, through the XTest extension."""

    def __init__(self, display):
        self.x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise SystemExit("window.py: cannot open the X display")

    def key(self, name):
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)

    def sync(self):
        self.x11.XSync(self.display, 0)

    def close(self):
        self.x11.XCloseDisplay(self.display)


# A whole run's keys: "y", the sobriety date 03-20-1991 and Esc.
WHOLE_RUN_KEYS = ["y", "0", "3", "minus", "2", "0", "minus", "1", "9", "9", "1", "Escape"]


def focus_window(title, process, env, settle):
    """Waits for `process`'s window titled `title`, gives it the focus and lets
    it settle for `settle` seconds; ends the process and the script when no
    such window appears."""
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                             f"^{title}$"], env=env, capture_output=True, text=True,
                            timeout=30).stdout.split()
    if not window:
        process.kill()
        raise SystemExit(f"window.py: no window titled {title} appeared")
    subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], env=env, check=True)
    time.sleep(settle)


def whole_run_peak(argv, title, env, report):
    """GNU time's peak resident memory (KiB) of argv's whole run: its window
    (titled `title`) given WHOLE_RUN_KEYS; with no title, argv ends by itself."""
    process = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", report] + argv, env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    if title is not None:
        focus_window(title, process, env, 0.2)
        xtest = XTest(env["DISPLAY"])
        for name in WHOLE_RUN_KEYS:
            xtest.key(name)
            xtest.sync()
            time.sleep(0.02)
        xtest.close()
    try:
        process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        process.kill()
        raise SystemExit(f"window.py: {' '.join(argv)} did not end within 60 s")
    if process.returncode != 0:
        raise SystemExit(f"window.py: {' '.join(argv)} ended with {process.returncode}: "
                         f"{process.stderr.read().decode(errors='replace').strip()}")
    with open(report) as f:
        return int(f.read().split()[-1])


def key_to_pixel(tool, daywell, floor, env, samples):
    """Milliseconds from a key to the window's damage, daywell's and the
    floor's (each given as its command line), in turn; two lists."""
    programs = [subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                for argv in (daywell, floor)]
    try:
        measured = subprocess.run([tool, str(samples), "1,BackSpace", "Daywell=y", "floor"],
                                  env=env, capture_output=True, text=True, timeout=600)
    finally:
        for program in programs:
            program.terminate()
            try:
                program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
    if measured.returncode != 0:
        raise SystemExit(f"window.py: key_to_pixel failed: {measured.stderr.strip()}")
    rows = [line.split() for line in measured.stdout.splitlines() if line.strip()]
    return [float(row[0]) / 1000 for row in rows], [float(row[1]) / 1000 for row in rows]


def pair_ratio(first, second):
    return statistics.median(a / b for a, b in zip(first, second))


def keys_typed_ahead(daywell, env, count):
    """Seconds from the first of `count` keys to daywell's exit, and the seconds
    the keys alone took to send."""
    process = subprocess.Popen([daywell, "--window"], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    focus_window("Daywell", process, env, 0.3)
    xtest = XTest(env["DISPLAY"])
    started = time.perf_counter()
    for _ in range(count):
        xtest.key("1")  # an answer: the title screen again
    for name in WHOLE_RUN_KEYS:
        xtest.key(name)
    xtest.sync()
    sent = time.perf_counter() - started
    try:
        process.wait(timeout=600)
    except subprocess.TimeoutExpired:
        process.kill()
        raise SystemExit("window.py: daywell did not end within 600 s")
    elapsed = time.perf_counter() - started
    xtest.close()
    if process.returncode != 0:
        raise SystemExit(f"window.py: daywell ended with {process.returncode}: "
                         f"{process.stderr.read().decode(errors='replace').strip()}")
    return elapsed, sent


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=40)
    parser.add_argument("--keys", default="1000,100000",
                        help="the numbers of keys typed ahead, comma-separated")
    parser.add_argument("--latency-keys", type=int, default=200)
    parser.add_argument("--json", help="also write the figures here, as JSON")
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    daywell = os.path.join(build, "daywell")
    bare = os.path.join(build, "daywell_window_first_frame")
    floor = os.path.join(build, "daywell_window_floor")
    tool = os.path.join(build, "daywell_key_to_pixel")
    first_frame_exit = os.path.join(build, "daywell_first_frame_exit.so")
    for path in (daywell, bare, floor, tool):
        if not os.access(path, os.X_OK):
            raise SystemExit(f"window.py: {path} is missing (build with the benchmarks on)")
    if not os.path.exists(first_frame_exit):
        raise SystemExit(f"window.py: {first_frame_exit} is missing (build with the benchmarks on)")
    for tool_name in ("Xvfb", "xdotool", "setpriv", "/usr/bin/time"):
        if shutil.which(tool_name) is None:
            raise SystemExit(f"window.py: {tool_name} is not installed")

    work = tempfile.mkdtemp()
    xvfb, display = start_xvfb(work)
    try:
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER")}
        env.update(DISPLAY=display, TZ="UTC")
        prefix = unprivileged()
        # Each program ends once its first frame is shown: the preloaded
        # library's doing (bench/first_frame_exit.c), the same for all three.
        first_frame_env = dict(env, LD_PRELOAD=first_frame_exit)
        kinds = {
            "daywell": (prefix + [daywell, "--window"], first_frame_env),
            "bare": (prefix + [bare], first_frame_env),
            "floor": (prefix + [floor], first_frame_env),
        }
        first = {kind: [] for kind in kinds}
        for _ in range(2):  # warm-up: the libraries into the page cache
            for argv, kind_env in kinds.values():
                timed(argv, kind_env)
        # In turn, which of them starts a turn going round too, so that none
        # always runs first after another's exit.
        order = list(kinds)
        for run in range(args.runs):
            for kind in order[run % len(order):] + order[:run % len(order)]:
                argv, kind_env = kinds[kind]
                first[kind].append(timed(argv, kind_env))

        key_daywell, key_floor = key_to_pixel(tool, prefix + [daywell, "--window"],
                                              [floor, "--echo"], env, args.latency_keys)

        report = os.path.join(work, "peak")
        peak_kinds = {
            "daywell": (prefix + [daywell, "--window"], "Daywell"),
            "bare": (prefix + [bare], None),
            "floor": (prefix + [floor, "--echo"], "floor"),
        }
        peaks = {kind: [] for kind in peak_kinds}
        peak_runs = max(6, args.runs // 4)
        for run in range(peak_runs):
            for kind in order[run % len(order):] + order[:run % len(order)]:
                argv, title = peak_kinds[kind]
                peaks[kind].append(whole_run_peak(argv, title, env, report))

        key_counts = [int(count) for count in args.keys.split(",")]
        typed = {count: [] for count in [0] + key_counts}
        typed_runs = 3 if args.runs < 40 else 5
        for _ in range(typed_runs):
            for count in typed:
                typed[count].append(keys_typed_ahead(daywell, env, count))
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    day = statistics.median(first["daywell"]) * 1000
    anchor = statistics.median(first["bare"]) * 1000
    floor_ms = statistics.median(first["floor"]) * 1000
    key_day = statistics.median(key_daywell)
    key_fl = statistics.median(key_floor)
    peak = {kind: statistics.median(values) for kind, values in peaks.items()}
    figures = {
        "first_frame": {"daywell": day, "anchor": anchor, "floor": floor_ms,
                        "anchor_ratio": pair_ratio(first["daywell"], first["bare"]),
                        "floor_ratio": pair_ratio(first["daywell"], first["floor"])},
        "key": {"daywell": key_day, "floor": key_fl,
                "floor_ratio": pair_ratio(key_daywell, key_floor)},
        "peak": {"daywell": peak["daywell"], "anchor": peak["bare"], "floor": peak["floor"],
                 "anchor_ratio": pair_ratio(peaks["daywell"], peaks["bare"]),
                 "floor_ratio": pair_ratio(peaks["daywell"], peaks["floor"])},
        "typed_ahead": [],
    }
    without = statistics.median(run[0] for run in typed[0])
    for count in key_counts:
        runs = typed[count]
        keys = count + len(WHOLE_RUN_KEYS)
        elapsed = statistics.median(run[0] for run in runs)
        sent = statistics.median(run[1] for run in runs)
        figures["typed_ahead"].append({
            "keys": count, "seconds": elapsed, "sent_seconds": sent, "without_seconds": without,
            "per_key_us": (elapsed - without) / count * 1e6,
            "whole_per_key_us": elapsed / keys * 1e6, "sent_per_key_us": sent / keys * 1e6,
            "sent_ratio": statistics.median(run[0] / run[1] for run in runs)})
    if args.json:
        with open(args.json, "w") as f:
            json.dump(figures, f)
    print("| figure | Daywell | anchor | Daywell / anchor | floor | Daywell / floor |")
    print("|---|---|---|---|---|---|")
    print(f"| window start to first complete frame, Xvfb (median of {args.runs}) "
          f"| {day:.1f} ms | bare SDL2 program, same hints: {anchor:.1f} ms "
          f"| {figures['first_frame']['anchor_ratio']:.2f} (median of the turns' ratios) "
          f"| SDL2 program filling its window once: {floor_ms:.1f} ms "
          f"| {figures['first_frame']['floor_ratio']:.2f} |")
    print(f"| key to changed pixels at the date field: XTest key to the X Damage event "
          f"(median of {args.latency_keys}) | {key_day:.2f} ms | — | "
          f"| SDL2 program repainting one cell on each key: {key_fl:.2f} ms "
          f"| {figures['key']['floor_ratio']:.2f} |")
    print(f"| whole run (\"y\", a sobriety date, Esc), peak resident memory (GNU time %M, "
          f"median of {peak_runs}) | {mib(peak['daywell'])} "
          f"| the bare SDL2 program's one frame: {mib(peak['bare'])} "
          f"| {figures['peak']['anchor_ratio']:.2f} | the SDL2 echo program, the same keys: "
          f"{mib(peak['floor'])} | {figures['peak']['floor_ratio']:.2f} |")
    for typed_ahead in figures["typed_ahead"]:
        print(f"| {typed_ahead['keys']:,} keys typed ahead into the window, first key to exit "
              f"(median of {typed_runs}) | {typed_ahead['seconds']:.3f} s "
              f"({typed_ahead['whole_per_key_us']:.1f} µs a key; less the "
              f"{typed_ahead['without_seconds'] * 1000:.1f} ms of a run without them, "
              f"{typed_ahead['per_key_us']:.1f} µs a key) "
              f"| sending them alone: {typed_ahead['sent_seconds']:.3f} s "
              f"({typed_ahead['sent_per_key_us']:.1f} µs a key) "
              f"| {typed_ahead['sent_ratio']:.2f} | | |")
    return 0


def mib(kib):
    return f"{kib / 1024:.1f} MiB"


if __name__ == "__main__":
    sys.exit(main())

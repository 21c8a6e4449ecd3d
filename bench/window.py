#!/usr/bin/env python3
"""The window's figures, under a private Xvfb, printed as a markdown table.

  bench/window.py BUILD_DIR [--runs N] [--keys N]

- Start to first complete frame: `daywell --window` with
  DAYWELL_EXIT_AFTER_FIRST_FRAME=1 (it leaves, in its orderly way, once its first
  screen is complete in the window), start to exit, against the bare SDL2
  program BUILD_DIR/daywell_window_first_frame (bench/window_first_frame.c:
  the same hints, the same window, one frame), run in turn, medians, and
  the median of the pairs' ratios.
- Keys typed ahead: N keys (10,000 by default) sent to the window at once
  through XTest, each an answer that brings the title screen back, then a
  sobriety date and Esc: from the first key sent to daywell's exit, against the
  time the keys take to send.

Needs Xvfb (xvfb) and the X libraries SDL2 uses (libX11, libXtst). Runs
daywell without the privilege to set the machine's clock.
"""
import argparse
import ctypes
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
                                 "1280x1024x24", "-nolisten", "tcp", "-noreset"],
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


def keys_typed_ahead(daywell, env, count):
    """Seconds from the first of `count` keys to daywell's exit, and the seconds
    the keys alone took to send."""
    process = subprocess.Popen([daywell, "--window"], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Daywell$"],
                            env=env, capture_output=True, text=True, timeout=30).stdout.split()
    if not window:
        process.kill()
        raise SystemExit("window.py: no window titled Daywell appeared")
    subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], env=env, check=True)
    time.sleep(0.3)
    xtest = XTest(env["DISPLAY"])
    started = time.perf_counter()
    for _ in range(count):
        xtest.key("1")  # an answer: the title screen again
    for name in ["y", "0", "3", "minus", "2", "0", "minus", "1", "9", "9", "1", "Escape"]:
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
    parser.add_argument("--keys", type=int, default=10000)
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    daywell = os.path.join(build, "daywell")
    bare = os.path.join(build, "daywell_window_first_frame")
    for path in (daywell, bare):
        if not os.access(path, os.X_OK):
            raise SystemExit(f"window.py: {path} is missing (build with the benchmarks on)")
    for tool in ("Xvfb", "xdotool", "setpriv"):
        if shutil.which(tool) is None:
            raise SystemExit(f"window.py: {tool} is not installed")

    work = tempfile.mkdtemp()
    xvfb, display = start_xvfb(work)
    try:
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER")}
        env.update(DISPLAY=display, TZ="UTC")
        prefix = unprivileged()
        # The window's hook for this measurement (src/frontends/window): the
        # run ends in its orderly way once its first screen is complete. It is
        # for the benchmarks and tests alone, and is no part of the user's
        # documentation.
        first_frame_env = dict(env, DAYWELL_EXIT_AFTER_FIRST_FRAME="1")
        daywell_times, bare_times = [], []
        for _ in range(2):  # warm-up: the libraries into the page cache
            timed(prefix + [daywell, "--window"], first_frame_env)
            timed(prefix + [bare], env)
        # In turn, which of the two starts a pair alternating too, so that
        # neither always runs first after the other's exit.
        for run in range(args.runs):
            if run % 2 == 0:
                daywell_times.append(timed(prefix + [daywell, "--window"], first_frame_env))
                bare_times.append(timed(prefix + [bare], env))
            else:
                bare_times.append(timed(prefix + [bare], env))
                daywell_times.append(timed(prefix + [daywell, "--window"], first_frame_env))
        keys_elapsed, keys_sent = keys_typed_ahead(daywell, env, args.keys)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    day = statistics.median(daywell_times) * 1000
    anchor = statistics.median(bare_times) * 1000
    pair_ratio = statistics.median(d / b for d, b in zip(daywell_times, bare_times))
    print("| figure | Daywell | anchor | ratio |")
    print("|---|---|---|---|")
    print(f"| window start to first complete frame, Xvfb (median of {args.runs}) "
          f"| {day:.1f} ms | bare SDL2 program, same hints: {anchor:.1f} ms "
          f"| {pair_ratio:.2f} (median of the pairs' ratios) |")
    per_key = keys_elapsed / (args.keys + 12) * 1e6
    print(f"| {args.keys:,} keys typed ahead into the window, first key to exit "
          f"| {keys_elapsed:.2f} s ({per_key:.0f} µs a key) "
          f"| sending them alone: {keys_sent:.2f} s | {keys_elapsed / keys_sent:.2f} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())

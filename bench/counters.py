#!/usr/bin/env python3
"""Measures `daywell --print --name NAME` and `daywell --print --all` with a
store of 20 counters of 1,000 restarts each, beside `daywell --print DATE`,
which reads no store: the wall time from start to exit of each, the three
started in turn, turn after turn, and the ratios of each turn's times to
--print DATE's (their median is what to read; the goal is at most 1.5 x).
Prints a markdown table; --json FILE also writes the figures there, for
bench/run.

    bench/counters.py DAYWELL [--runs N] [--json FILE]

The store is made in a temporary XDG_CONFIG_HOME by `daywell --import` of a
document written here; nothing outside it is touched.
"""

import argparse
import datetime
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

COUNTERS = 20
RESTARTS = 1000
TODAY = "2024-06-15"
SOBRIETY = "1980-01-01"


def document():
    """An export of COUNTERS counters, each with RESTARTS past streaks and a note on most."""
    counters = []
    for n in range(COUNTERS):
        first = datetime.date(1950, 1, 1)
        history = []
        for k in range(RESTARTS):
            start = first + datetime.timedelta(days=10 * k)
            history.append({"start": start.isoformat(),
                            "end": (start + datetime.timedelta(days=8)).isoformat(),
                            "note": f"restart {k} of habit {n}" if k % 3 else None})
        counters.append({"name": f"habit {n:02d}", "start": SOBRIETY,
                         "per_day": {"amount": "12.50", "unit": "EUR"}, "history": history})
    return {"format": "daywell-export", "version": 1, "counters": counters}


def wall(argv, env):
    started = time.perf_counter()
    subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - started


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("daywell")
    parser.add_argument("--runs", type=int, default=300)
    parser.add_argument("--json", help="also write the figures here, as JSON")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "xdg"), TZ="UTC")
        path = os.path.join(work, "store.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(document(), f)
        subprocess.run([args.daywell, "--import", path], env=env, stdout=subprocess.DEVNULL,
                       check=True)
        size = os.path.getsize(os.path.join(work, "xdg", "daywell", "sobriety-date"))
        programs = {
            "date": [args.daywell, "--print", SOBRIETY, "--today", TODAY],
            "name": [args.daywell, "--print", "--name", "habit 19", "--today", TODAY],
            "all": [args.daywell, "--print", "--all", "--today", TODAY],
        }
        for _ in range(10):
            for argv in programs.values():
                wall(argv, env)
        times = {key: [] for key in programs}
        keys = list(programs)
        for i in range(args.runs):
            for key in keys[i % 3:] + keys[:i % 3]:
                times[key].append(wall(programs[key], env))
    ratio = {key: statistics.median(a / b for a, b in zip(times[key], times["date"]))
             for key in ("name", "all")}
    median = {key: statistics.median(values) for key, values in times.items()}
    figures = {"runs": args.runs, "store_bytes": size, "median_seconds": median, "ratio": ratio}
    if args.json:
        with open(args.json, "w") as f:
            json.dump(figures, f)
    ms = lambda seconds: f"{seconds * 1000:.2f} ms"
    print(f"Store: {COUNTERS} counters of {RESTARTS:,} past streaks, {size:,} bytes; "
          f"median of {args.runs} turns.\n")
    print("| Run | Median wall | × `--print DATE` (median of the turns' ratios) | Goal |")
    print("|---|---|---|---|")
    print(f"| `daywell --print {SOBRIETY}` | {ms(median['date'])} | 1 | |")
    print(f"| `daywell --print --name NAME` | {ms(median['name'])} | {ratio['name']:.2f} | ≤ 1.5 × |")
    print(f"| `daywell --print --all` | {ms(median['all'])} | {ratio['all']:.2f} | ≤ 1.5 × |")


if __name__ == "__main__":
    sys.exit(main())

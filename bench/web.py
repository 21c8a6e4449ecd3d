#!/usr/bin/env python3
"""Measures the browser's Daywell and writes the figures into their own
section of docs/performance.md (between the "web" markers; the rest of the
file is left as it is):

  - page load to the first complete frame, Daywell's page against a bare page
    that puts one 640 x 480 ImageData on a canvas (bench/bare_canvas.html),
    both from disk (file://) in the same headless chromium (bench/web_load.mjs);
  - the site's size, each file gzipped as a server would send it, and the
    module's size before and after asyncify.

It builds the web preset (build-web) first, and installs the browser driver
from tests/web's lockfile into build-web/bench-driver.

  bench/web.py [--quick]     (--quick: fewer rounds, for trying it out)
"""

import datetime
import gzip
import json
import os
import pathlib
import platform
import shutil
import statistics
import subprocess
import sys

SOURCE = pathlib.Path(__file__).resolve().parent.parent
BUILD = SOURCE / "build-web"
SITE = BUILD / "site"
DRIVER = BUILD / "bench-driver"
REPORT = SOURCE / "docs" / "performance.md"
BEGIN = "<!-- web: written by bench/web.py -->"
END = "<!-- end of web -->"

LOAD_GOAL = 1.5          # Daywell's page at most 1.5 times the bare page
SIZE_GOAL = 64 * 1024    # the whole site, gzipped


def run(*command, **options):
    return subprocess.run(command, check=True, cwd=SOURCE, **options)


def without_clock_privilege():
    # Nothing measured here may be able to write the machine's clock.
    if os.environ.get("DAYWELL_BENCH_WITHOUT_CLOCK"):
        return
    if subprocess.run(["setpriv", "--bounding-set", "-sys_time", "--", "true"],
                      stderr=subprocess.DEVNULL).returncode == 0:
        os.environ["DAYWELL_BENCH_WITHOUT_CLOCK"] = "1"
        os.execvp("setpriv", ["setpriv", "--bounding-set", "-sys_time", "--", sys.executable, *sys.argv])


def build():
    run("cmake", "--preset", "web", stdout=subprocess.DEVNULL)
    run("cmake", "--build", "--preset", "web", "-j", "2", stdout=subprocess.DEVNULL)
    lock = SOURCE / "tests" / "web" / "package-lock.json"
    installed = DRIVER / "node_modules" / "playwright-core" / "package.json"
    if not installed.exists() or installed.stat().st_mtime < lock.stat().st_mtime:
        DRIVER.mkdir(parents=True, exist_ok=True)
        shutil.copy(SOURCE / "tests" / "web" / "package.json", DRIVER)
        shutil.copy(lock, DRIVER)
        run("npm", "ci", "--prefix", str(DRIVER), "--no-audit", "--no-fund", "--loglevel=error")


def gzipped(path):
    return len(gzip.compress(path.read_bytes(), compresslevel=9, mtime=0))


def machine():
    cpu = "unknown processor"
    for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
    memory_kib = int(pathlib.Path("/proc/meminfo").read_text().split()[1])
    system = "Linux"
    os_release = pathlib.Path("/etc/os-release")
    if os_release.exists():
        for line in os_release.read_text().splitlines():
            if line.startswith("PRETTY_NAME="):
                system = line.split("=", 1)[1].strip('"')
    return (f"{cpu}, {os.cpu_count()} logical processors, {memory_kib / 1024 / 1024:.0f} GiB; "
            f"{system}; Linux {platform.release()} {platform.machine()}")


def chromium_version():
    result = subprocess.run(["/usr/bin/chromium", "--version"], capture_output=True, text=True)
    return result.stdout.strip() or "chromium"


def spread(values):
    return f"{statistics.median(values):.1f} ms (mean {statistics.mean(values):.1f} ± {statistics.stdev(values):.1f})"


def section(times, rounds, loads):
    daywell, bare = times["daywell"], times["bare"]
    ratio = statistics.median(daywell) / statistics.median(bare)
    files = sorted(SITE.iterdir())
    sizes = [(path.name, path.stat().st_size, gzipped(path)) for path in files]
    total_raw = sum(raw for _, raw, _ in sizes)
    total_gzip = sum(packed for _, _, packed in sizes)
    linked = BUILD / "daywell-web.wasm"
    module = BUILD / "daywell.wasm"
    lines = [
        BEGIN,
        "## In the browser",
        "",
        "Written by `bench/web.py` (the build of the `web` preset). Do not edit by hand: run it again.",
        "",
        f"- Measured on: {machine()}; {chromium_version()}, headless",
        f"- Date of the run: {datetime.date.today().isoformat()}; {rounds} rounds, the two pages in turn",
        f"- Load average at the start and the end: {loads[0]:.2f}, {loads[1]:.2f}. The machine is "
        "shared: the two pages are loaded in turn, and their ratio is what to compare.",
        "",
        "| What | Daywell | Anchor | Daywell / anchor | Goal |",
        "|---|---|---|---|---|",
        f"| page load from disk to the first complete frame (median), against a bare page that puts "
        f"one 640 × 480 ImageData on a canvas | {spread(daywell)} | {spread(bare)} | {ratio:.2f} | ≤ {LOAD_GOAL} |",
        f"| the whole site, each file gzipped (-9) | {total_gzip / 1024:.1f} KiB "
        f"({total_raw / 1024:.1f} KiB as it is) | {SIZE_GOAL // 1024} KiB | {total_gzip / SIZE_GOAL:.2f} | ≤ 1 |",
        "",
        "| File of the site | Size | Gzipped |",
        "|---|---|---|",
    ]
    lines += [f"| {name} | {raw:,} B | {packed:,} B |" for name, raw, packed in sizes]
    lines += [
        "",
        f"The module: {linked.stat().st_size:,} B as linked, {module.stat().st_size:,} B once asyncify "
        f"has made its key and beep calls able to wait for browser events ({gzipped(module):,} B gzipped); "
        "the site carries it in base64, which gzip mostly takes back.",
        "A frame counts from the start of the page's navigation to the animation frame after the picture "
        "was put on the canvas; each load is a fresh browser context in one browser.",
        END,
    ]
    return "\n".join(lines) + "\n", ratio, total_gzip


def write(text):
    report = REPORT.read_text() if REPORT.exists() else "# Performance\n"
    if BEGIN in report and END in report:
        before, rest = report.split(BEGIN, 1)
        after = rest.split(END, 1)[1].lstrip("\n")
        report = before + text + ("\n" + after if after else "")
    else:
        report = report.rstrip("\n") + "\n\n" + text
    REPORT.write_text(report)


def main():
    without_clock_privilege()
    rounds = 5 if "--quick" in sys.argv[1:] else 40
    build()
    load_before = os.getloadavg()[0]
    output = run("node", str(SOURCE / "bench" / "web_load.mjs"), str(SITE), str(DRIVER), str(rounds),
                 capture_output=True, text=True).stdout
    text, ratio, total_gzip = section(json.loads(output), rounds, (load_before, os.getloadavg()[0]))
    write(text)
    print(text)
    print(f"page load ratio {ratio:.2f} (goal {LOAD_GOAL}); site {total_gzip} B gzipped (goal {SIZE_GOAL})")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Measures the browser's Daywell and writes the figures into their own
section of docs/performance.md (between the "web" markers; the rest of the
file is left as it is):

  - page load to the first complete frame, Daywell's page against a bare page
    that puts one 640 x 480 ImageData on a canvas (bench/bare_canvas.html, the
    anchor) and against the floor, a minimal WebAssembly module whose picture
    the page puts on the canvas as one ImageData (bench/wasm_floor.c in
    bench/wasm_floor.html), all from disk (file://) in the same headless
    chromium, in turn (bench/web_load.mjs);
  - key to frame: a keydown on Daywell's page at its date field and on the
    floor page, in turn, to the animation frame after the canvas changed;
  - the site's size, each file gzipped as a server would send it, the page's
    own code against the linked module alone, and the module's size before
    and after asyncify;
  - Lighthouse as a phone, served from 127.0.0.1: the performance score and
    the longest task after the first paint (max-potential-fid), as Lighthouse
    simulates a slow phone (bench/web_lighthouse.mjs).

It builds the web preset (build-web) first, the floor module with clang's
wasm32 target and wasm-ld (clang-14, lld-14, as the web preset does) into
build-web/bench-floor, and installs the browser driver from tests/web's
lockfile into build-web/bench-driver. The figures also go, as JSON, to
build-web/bench-floor/figures.json, for bench/run's table of figures.

  bench/web.py [--quick]     (--quick: fewer rounds, for trying it out)
"""

import base64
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
FLOOR = BUILD / "bench-floor"
FIGURES = FLOOR / "figures.json"
REPORT = SOURCE / "docs" / "performance.md"
BEGIN = "<!-- web: written by bench/web.py -->"
END = "<!-- end of web -->"

LOAD_GOAL = 1.15         # Daywell's page at most 1.15 times the floor page
FID_GOAL = 100           # ms: Lighthouse's phone never waits longer for a task
SIZE_GOAL = 64 * 1024    # the whole site, gzipped
CODE_GOAL = 20 * 1000    # the page's own code (icons apart), gzipped
# The page's own code: what the browser runs or lays out, not its pictures.
CODE_SUFFIXES = (".html", ".js", ".mjs", ".wasm", ".css")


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


def build_floor():
    """The floor page: bench/wasm_floor.c built for wasm32 without a C library,
    put in base64 into bench/wasm_floor.html."""
    for tool in ("clang-14", "wasm-ld-14"):
        if shutil.which(tool) is None:
            sys.exit(f"bench/web.py: {tool} is missing, which the floor page needs "
                     "(apt-get install clang-14 lld-14, or tools/bootstrap test)")
    FLOOR.mkdir(parents=True, exist_ok=True)
    module = FLOOR / "wasm_floor.wasm"
    run("clang-14", "--target=wasm32", "-O2", "-nostdlib", "-fuse-ld=lld", "-Wl,--no-entry",
        "-Wl,--strip-all", "-o", str(module), str(SOURCE / "bench" / "wasm_floor.c"))
    page = (SOURCE / "bench" / "wasm_floor.html").read_text()
    page = page.replace("@WASM_BASE64@", base64.b64encode(module.read_bytes()).decode())
    (FLOOR / "wasm_floor.html").write_text(page)
    return FLOOR / "wasm_floor.html"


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


def pair_ratio(first, second):
    return statistics.median(a / b for a, b in zip(first, second))


def section(times, rounds, loads, audits):
    daywell, bare, floor = times["daywell"], times["bare"], times["floor"]
    key_daywell, key_floor = times["key"]["daywell"], times["key"]["floor"]
    ratio = pair_ratio(daywell, bare)
    floor_ratio = pair_ratio(daywell, floor)
    key_ratio = pair_ratio(key_daywell, key_floor)
    files = sorted(SITE.iterdir())
    sizes = [(path.name, path.stat().st_size, gzipped(path)) for path in files]
    total_raw = sum(raw for _, raw, _ in sizes)
    total_gzip = sum(packed for _, _, packed in sizes)
    code_gzip = sum(packed for name, _, packed in sizes if name.endswith(CODE_SUFFIXES))
    linked = BUILD / "daywell-web.wasm"
    module = BUILD / "daywell.wasm"
    linked_gzip = gzipped(linked)
    bare_gzip = gzipped(SOURCE / "bench" / "bare_canvas.html")
    lines = [
        BEGIN,
        "## In the browser",
        "",
        "Written by `bench/web.py` (the build of the `web` preset). Do not edit by hand: run it again.",
        "",
        f"- Measured on: {machine()}; {chromium_version()}, headless",
        f"- Date of the run: {datetime.date.today().isoformat()}; {rounds} rounds, the three pages in turn; "
        f"{len(key_daywell)} keys on each of the two pages, in turn",
        f"- Load average at the start and the end: {loads[0]:.2f}, {loads[1]:.2f}. The machine is "
        "shared: the pages are loaded in turn, and their ratios (medians of the rounds' ratios) are what "
        "to compare.",
        "",
        "The anchor is the bare page, one 640 × 480 ImageData put on a canvas by a script "
        "(`bench/bare_canvas.html`); the floor is the least WebAssembly page, a module of "
        f"{(FLOOR / 'wasm_floor.wasm').stat().st_size} B without any C library drawing the picture in "
        "its memory, which the page puts on the canvas as one ImageData and changes on each key "
        "(`bench/wasm_floor.c`, `bench/wasm_floor.html`).",
        "",
        "| What | Daywell | Anchor | Daywell / anchor | Floor | Daywell / floor | Goal |",
        "|---|---|---|---|---|---|---|",
        f"| page load from disk to the first complete frame (median) | {spread(daywell)} | {spread(bare)} "
        f"| {ratio:.2f} | {spread(floor)} | {floor_ratio:.2f} | ≤ {LOAD_GOAL} × the floor |",
        f"| key to frame: keydown to the animation frame after the canvas changed (median) "
        f"| {spread(key_daywell)} | — | | {spread(key_floor)} | {key_ratio:.2f} | |",
        f"| the page's own code ({', '.join(CODE_SUFFIXES)}), each file gzipped (-9) | {code_gzip / 1000:.1f} KB "
        f"| the bare page: {bare_gzip / 1000:.1f} KB | {code_gzip / bare_gzip:.1f} "
        f"| the linked module alone ({linked.name}): {linked_gzip / 1000:.1f} KB | {code_gzip / linked_gzip:.2f} "
        f"| ≤ {CODE_GOAL / 1000:.0f} KB |",
        f"| Lighthouse as a phone, served: the longest task after the first paint (max-potential-fid, "
        f"simulated; the median of {len(audits['maxPotentialFid'])} audits, the largest) "
        f"| {statistics.median(audits['maxPotentialFid']):.0f} ms, {max(audits['maxPotentialFid']):.0f} ms "
        f"| | | | | ≤ {FID_GOAL} ms |",
        f"| Lighthouse as a phone: performance (the lowest of the audits); largest contentful paint (median) "
        f"| {min(audits['performance'])}; {statistics.median(audits['lcp']):.0f} ms | | | | | ≥ 95 |",
        f"| the whole site, each file gzipped (-9) | {total_gzip / 1024:.1f} KiB "
        f"({total_raw / 1024:.1f} KiB as it is) | {SIZE_GOAL // 1024} KiB | {total_gzip / SIZE_GOAL:.2f} | | | ≤ 1 × the anchor |",
        "",
        "| File of the site | Size | Gzipped |",
        "|---|---|---|",
    ]
    lines += [f"| {name} | {raw:,} B | {packed:,} B |" for name, raw, packed in sizes]
    lines += [
        "",
        f"The module: {linked.stat().st_size:,} B as linked, {module.stat().st_size:,} B once asyncify "
        f"has made its key and beep calls able to wait for browser events ({gzipped(module):,} B gzipped); "
        "the page carries it deflated, in base64, which costs about what the module gzipped does.",
        "A frame counts from the start of the page's navigation to the animation frame after the picture "
        "was put on the canvas; each load is a fresh browser context in one browser. A key counts from "
        "its keydown event's time stamp to the animation frame after the page next put a picture on the "
        "canvas (\"1\" and Backspace in turn, Daywell at its date field).",
        END,
    ]
    figures = {
        "load": {"daywell": statistics.median(daywell), "anchor": statistics.median(bare),
                 "floor": statistics.median(floor), "anchor_ratio": ratio, "floor_ratio": floor_ratio},
        "key": {"daywell": statistics.median(key_daywell), "floor": statistics.median(key_floor),
                "floor_ratio": key_ratio},
        "code": {"daywell": code_gzip, "anchor": bare_gzip, "floor": linked_gzip},
        "lighthouse": {"max_potential_fid": max(audits["maxPotentialFid"]),
                       "performance": min(audits["performance"])},
    }
    return "\n".join(lines) + "\n", ratio, total_gzip, figures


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
    keys = 20 if "--quick" in sys.argv[1:] else 200
    build()
    floor_page = build_floor()
    load_before = os.getloadavg()[0]
    output = run("node", str(SOURCE / "bench" / "web_load.mjs"), str(SITE), str(DRIVER), str(rounds),
                 str(floor_page), str(keys), capture_output=True, text=True).stdout
    audits = run("node", str(SOURCE / "bench" / "web_lighthouse.mjs"), str(SITE), str(DRIVER),
                 "1" if "--quick" in sys.argv[1:] else "5", capture_output=True, text=True).stdout
    text, ratio, total_gzip, figures = section(json.loads(output), rounds,
                                               (load_before, os.getloadavg()[0]), json.loads(audits))
    write(text)
    FIGURES.write_text(json.dumps(figures))
    print(text)
    print(f"Lighthouse as a phone: longest task {figures['lighthouse']['max_potential_fid']:.0f} ms "
          f"(goal {FID_GOAL}), performance {figures['lighthouse']['performance']}")
    print(f"page load {figures['load']['floor_ratio']:.2f} x the floor (goal {LOAD_GOAL}), "
          f"{ratio:.2f} x the bare page; site {total_gzip} B gzipped (goal {SIZE_GOAL})")
    return 0


if __name__ == "__main__":
    sys.exit(main())

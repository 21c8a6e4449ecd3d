#!/usr/bin/env bash
# The options as `daywell --help` lists them, as the manual page's OPTIONS
# and SYNOPSIS give them, and as the README's table of options has them: the
# same options with the same arguments everywhere. Likewise the exit statuses
# of --help and of the page's EXIT STATUS, the version the page names and the
# one `daywell --version` prints, the forms of --format, and the environment the
# page's ENVIRONMENT names (the program's hooks for the benchmarks and tests stay
# out of all three).
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
source_dir=${DAYWELL_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"

"${unprivileged[@]}" "$DAYWELL" --help >"$work/help"
"${unprivileged[@]}" "$DAYWELL" --version >"$work/version"
# The forms --format takes, as the program names them when it refuses one.
"${unprivileged[@]}" "$DAYWELL" --print --format=none >/dev/null 2>"$work/formats" || true
# What the program says when its input ends before the results screen.
printf y | "${unprivileged[@]}" "$DAYWELL" --line >/dev/null 2>"$work/ended" || true
MANWIDTH=80 man -l "$source_dir/data/daywell.1" 2>"$work/man-errors" | col -bx >"$work/page"
[[ ! -s $work/man-errors ]] || { echo "FAIL: man -l: $(cat "$work/man-errors")" >&2; exit 1; }

python3 - "$work/help" "$work/page" "$source_dir/README.md" "$work/version" \
    "$source_dir/data/daywell.1" "$work/formats" "$work/ended" "$source_dir" <<'EOF'
import glob
import os
import re
import sys

help_text, page, readme, version, source, refusal, ended = (open(p, encoding="utf-8").read()
                                                             for p in sys.argv[1:8])
source_dir = sys.argv[8]
failures = []

# No line left of a merge that stopped at a conflict, in any of the documents.
documents = [os.path.join(source_dir, "README.md"), os.path.join(source_dir, "data", "daywell.1")]
documents += glob.glob(os.path.join(source_dir, "docs", "*.md"))
for path in documents:
    for number, text in enumerate(open(path, encoding="utf-8"), 1):
        if re.match(r"(<{7}|={7}|>{7})( |$)", text):
            failures.append(f"{os.path.relpath(path, source_dir)}:{number}: a merge's conflict line: {text.strip()}")

def section(text, title):
    """The lines of a rendered manual page section, up to the next heading."""
    match = re.search(rf"^{re.escape(title)}\n(.*?)(?=^[A-Z][A-Z ]*$|\Z)", text, flags=re.M | re.S)
    return match.group(1) if match else ""

# An option with its argument: "--print DATE", "--help", after its short
# form if it has one ("-h, --help").
option = r"(?:-[a-zA-Z], )?(--[a-z][a-z-]*)((?: [A-Z][A-Z-]*)?)(?=\s|$)"

help_options = help_text.split("Options:\n", 1)[-1].split("\n\n", 1)[0]
from_help = {m.group(1) + m.group(2) for m in re.finditer(rf"^  {option}", help_options, flags=re.M)}
from_page = {m.group(1) + m.group(2) for m in re.finditer(rf"^ {{7}}{option}", section(page, "OPTIONS"), flags=re.M)}
from_readme = {m.group(1) for m in re.finditer(r"^\| (?:`-[a-zA-Z]`, )?`(--[^`]+)` \|", readme, flags=re.M)}

if not from_help:
    failures.append("found no options in --help")
for name, found in (("the manual page's OPTIONS", from_page), ("the README's table of options", from_readme)):
    if found != from_help:
        failures.append(f"{name}: {sorted(found)}, but --help lists {sorted(from_help)}"
                        f" (missing {sorted(from_help - found)}, extra {sorted(found - from_help)})")

# Every option of the usage lines is in the page's SYNOPSIS, and the reverse.
usage = help_text.split("\n\n", 1)[0]
synopsis = section(page, "SYNOPSIS")
in_usage = set(re.findall(r"--[a-z][a-z-]*", usage))
in_synopsis = set(re.findall(r"--[a-z][a-z-]*", synopsis))
if in_usage - in_synopsis:
    failures.append(f"the SYNOPSIS lacks {sorted(in_usage - in_synopsis)} of the usage lines")
help_names = {listed.split()[0] for listed in from_help}
if in_synopsis - help_names:
    failures.append(f"the SYNOPSIS names {sorted(in_synopsis - help_names)}, which --help does not list")

# Exit statuses: the numbers --help names and the page's EXIT STATUS tags.
help_status = help_text.split("Exit status:", 1)[-1]
statuses_help = set(re.findall(r"\b(\d+)(?= when| for| \+ N|,)", help_status))
statuses_page = {m.group(1) for m in re.finditer(r"^ {7}(\d+)(?:\+N)?(?=\s)", section(page, "EXIT STATUS"), flags=re.M)}
if not statuses_help or statuses_help != statuses_page:
    failures.append(f"exit statuses: --help names {sorted(statuses_help)}, the page {sorted(statuses_page)}")

# The end of the input before the results screen: status 1 on the page, in the
# program's own words, and never among the normal ends of status 0.
def status_entry(number):
    """The text of one status of the page's EXIT STATUS, on one line, unhyphenated."""
    match = re.search(rf"^ {{7}}{number}(?:\+N)? +(.*?)(?=^ {{7}}\d|\Z)", section(page, "EXIT STATUS"),
                      flags=re.M | re.S)
    return " ".join(re.sub("\u2010\n\\s*", "", match.group(1)).split()) if match else ""
said = ended.strip()
if not said.startswith("daywell: the input ended before ") or said not in status_entry(1):
    failures.append(f"the page's EXIT STATUS 1 does not quote what the program says at the input's end: {said!r}")
if "results screen" not in status_entry(0).split("standard input at its end", 1)[-1]:
    failures.append("the page's EXIT STATUS 0 does not limit the input's end to the results screen")

# The short forms: the same in --help, on the page and in the README.
short = r"(-[a-zA-Z]), (--[a-z][a-z-]*)"
shorts_help = set(re.findall(rf"^  {short}", help_options, flags=re.M))
shorts_page = set(re.findall(rf"^ {{7}}{short}", section(page, "OPTIONS"), flags=re.M))
shorts_readme = set(re.findall(r"^\| `(-[a-zA-Z])`, `(--[a-z][a-z-]*)` \|", readme, flags=re.M))
if not (shorts_help == shorts_page == shorts_readme):
    failures.append(f"short options: --help {sorted(shorts_help)}, the page {sorted(shorts_page)}, "
                    f"the README {sorted(shorts_readme)}")

# The counting rule, with its worked example, in all three.
for name, text in (("--help", help_text), ("the manual page", page), ("the README", readme)):
    flat = " ".join(text.split())
    if "day 1" not in flat:
        failures.append(f"{name} does not state that the sobriety date is day 1")

# The forms of --format: those the program takes are the ones each describes.
formats = re.search(r"it is ([a-z, ]+) or ([a-z]+)$", refusal.strip(), flags=re.M)
formats = set(formats.group(1).split(", ")) | {formats.group(2)} if formats else set()
if len(formats) < 5:
    failures.append(f"the forms of --format in its refusal: {refusal!r}")
def entry(text, start, stop):
    """The description of an option: from its name (at a line's start) to `stop`."""
    match = re.search(rf"^{re.escape(start)}(.*?)(?={stop}|\Z)", text, flags=re.M | re.S)
    return match.group(1) if match else ""
described = {
    "--help": set(re.findall(r"[a-z]+", entry(help_text, "  --format FORMAT", r"^  -"))),
    "the manual page": set(re.findall(r"^\.B ([a-z]+)$", entry(source, '.BI \\-\\-format " FORMAT"', r"^\.TP"),
                                      flags=re.M)),
    "the README": set(re.findall(r"`([a-z]+)`", entry(readme, "| `--format FORMAT` |", r"\n"))),
}
for name, words in described.items():
    if not formats <= words:
        failures.append(f"{name} does not describe the forms {sorted(formats - words)} of --format")
if set(described["the manual page"]) != formats or set(described["the README"]) != formats:
    failures.append(f"--format: the program takes {sorted(formats)}, the page names "
                    f"{sorted(described['the manual page'])}, the README {sorted(described['the README'])}")

# The version in the page's title line (the first line of --version).
want = version.splitlines()[0].strip().removeprefix("daywell ")
title = re.search(r'^\.TH DAYWELL 1 "[^"]*" "Daywell ([^"]+)"', source, flags=re.M)
if not title or title.group(1) != want:
    failures.append(f"the page names version {title.group(1) if title else '(none)'}, --version prints {want}")

# The environment: the page's ENVIRONMENT names only variables the program
# reads (TZ through the C library), and every one of them that --help or the
# README names; the program's hooks for the benchmarks and tests (DAYWELL_...)
# are in none of the three.
read_by_program = {"TZ"}
for path in glob.glob(os.path.join(source_dir, "src", "**", "*.[ch]pp"), recursive=True):
    read_by_program |= set(re.findall(r'"([A-Z][A-Z0-9_]+)"', open(path, encoding="utf-8").read()))
on_page = set()
for tag in re.findall(r"^ {7}([A-Z][A-Z0-9_]*(?:, [A-Z][A-Z0-9_]*)*)(?:\s|$)",
                      section(page, "ENVIRONMENT"), flags=re.M):
    on_page |= set(tag.split(", "))
if not on_page:
    failures.append("found no variables in the page's ENVIRONMENT")
if on_page - read_by_program:
    failures.append(f"the page's ENVIRONMENT names {sorted(on_page - read_by_program)}, "
                    "which the program does not read")
named = set(re.findall(r"\$([A-Z][A-Z0-9_]+)", help_text)) | set(re.findall(r"`([A-Z][A-Z0-9_]+)`", readme))
if (named & read_by_program) - on_page:
    failures.append(f"--help or the README names {sorted((named & read_by_program) - on_page)}, "
                    "which the page's ENVIRONMENT does not")
for hook in sorted(name for name in read_by_program if name.startswith("DAYWELL_")):
    for name, text in (("--help", help_text), ("the manual page", page), ("the README", readme)):
        if hook in text:
            failures.append(f"{name} names {hook}, a hook for the benchmarks and tests")

for failure in failures:
    print("FAIL:", failure, file=sys.stderr)
if failures:
    sys.exit(1)
print(f"options: --help, the manual page and the README agree on {sorted(from_help)}")
print(f"environment: the manual page names {sorted(on_page)}")
EOF

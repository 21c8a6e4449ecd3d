#!/usr/bin/env bash
# daywell-snap as a developer uses it: whole runs of the real program with
# scripted keys, checked through the files it writes: one PNG and one text
# screen per keyboard wait, and exit.txt at the end. The PNGs are decoded here
# and their pixels read; the text screens are read as UTF-8.
set -euo pipefail

: "${DAYWELL_SNAP:?the path of the daywell-snap binary}"

# daywell-snap never touches the machine's clock; it runs without the
# privilege anyway.
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
work_folder

# snap NAME TODAY KEYS: runs into $work/NAME; the exit status lands in $status.
status=0
snap() {
    local name=$1 today=$2 keys=$3
    set +e
    "${unprivileged[@]}" "$DAYWELL_SNAP" --today "$today" --keys "$keys" --out "$work/$name" \
        >"$work/$name.out" 2>"$work/$name.err"
    status=$?
    set -e
}

# expect_exit NAME LINES...: exit.txt holds exactly these lines.
expect_exit() {
    local name=$1
    shift
    local expected
    expected=$(printf '%s\n' "$@")
    if [[ "$(cat "$work/$name/exit.txt" 2>/dev/null)" != "$expected" ]]; then
        fail "$name: exit.txt is '$(cat "$work/$name/exit.txt" 2>/dev/null)', expected '$expected'"
    fi
}

# expect_screens NAME N: exactly N numbered PNG and text pairs, 0001 first.
expect_screens() {
    local name=$1 count=$2 i
    local pngs txts
    pngs=$(find "$work/$name" -name '*.png' | wc -l)
    txts=$(find "$work/$name" -name '*.txt' ! -name exit.txt | wc -l)
    [[ $pngs -eq $count && $txts -eq $count ]] || fail "$name: $pngs PNGs and $txts texts, expected $count"
    for ((i = 1; i <= count; i++)); do
        local base
        base=$(printf '%s/%s/%04d' "$work" "$name" "$i")
        [[ -f $base.png && -f $base.txt ]] || fail "$name: $(basename "$base") missing"
    done
}

# check_files NAME CHECKS...: runs the Python checks below on the run's files.
check_files() {
    local name=$1
    shift
    if ! python3 - "$(dirname "${BASH_SOURCE[0]}")" "$work/$name" "$@" <<'PYTHON'
import sys

sys.path.insert(0, sys.argv.pop(1))
import png_pixels

out = sys.argv[1]
failures = []

def read_png(path):
    """The picture's rows, each a list of (r, g, b)."""
    width, height, rows = png_pixels.read_png(path)
    return width, height, [[tuple(row[x * 3:x * 3 + 3]) for x in range(width)] for row in rows]

def read_screen(number):
    text = open(f"{out}/{number:04d}.txt", encoding="utf-8").read()
    lines = text.split("\n")
    if lines[-1] != "" or len(lines) != 31:
        failures.append(f"{number:04d}.txt: not 30 lines each ending in a newline")
    return lines[:-1]

BLACK, GREEN, CYAN = (0, 0, 0), (0, 170, 0), (0, 170, 170)

for check in sys.argv[2:]:
    kind, _, argument = check.partition(":")
    if kind == "lines":  # every text screen: 30 lines of 80 characters
        for number in range(1, int(argument) + 1):
            for index, line in enumerate(read_screen(number), 1):
                if len(line) != 80:
                    failures.append(f"{number:04d}.txt line {index}: {len(line)} characters")
    elif kind == "text":  # text:NUMBER:ROW:COLUMN:TEXT
        number, row, column, expected = argument.split(":", 3)
        line = read_screen(int(number))[int(row) - 1]
        start = int(column) - 1
        found = line[start:start + len(expected)]
        if found != expected:
            failures.append(f"{int(number):04d}.txt row {row} column {column}: '{found}', expected '{expected}'")
    elif kind == "frame":  # the green frame, black outside it, and the palette colours used
        width, height, rows = read_png(f"{out}/{int(argument):04d}.png")
        if (width, height) != (640, 480):
            failures.append(f"{argument}: {width} x {height}")
            continue
        for x, y in [(8, 8), (631, 8), (631, 471), (8, 471)]:
            if rows[y][x] != GREEN:
                failures.append(f"{argument}.png corner ({x}, {y}) is {rows[y][x]}")
        top = sum(1 for x in range(640) if rows[8][x] == GREEN)
        left = sum(1 for y in range(480) if rows[y][8] == GREEN)
        if (top, left) != (624, 464):
            failures.append(f"{argument}.png: frame lines of {top} and {left} green pixels")
        outside = [(x, y) for y in range(480) for x in range(640)
                   if (x < 8 or x > 631 or y < 8 or y > 471) and rows[y][x] != BLACK]
        if outside:
            failures.append(f"{argument}.png: {len(outside)} pixels drawn outside the frame")
        colours = {pixel for row in rows for pixel in row}
        if not colours <= {BLACK, GREEN, CYAN} or CYAN not in colours:
            failures.append(f"{argument}.png: colours {sorted(colours)}")
        # The circle mark's leftmost and rightmost pixels, beside the credit line's "c".
        for x, y in [(301, 440), (313, 440)]:
            if rows[y][x] != CYAN:
                failures.append(f"{argument}.png: circle pixel ({x}, {y}) is {rows[y][x]}")
    elif kind == "ink":  # ink:NUMBER:ROW:COLOUR: the row's text pixels all in that colour
        number, row, colour = argument.split(":")
        want = {"green": GREEN, "cyan": CYAN}[colour]
        _, _, rows = read_png(f"{out}/{int(number):04d}.png")
        top = 16 * (int(row) - 1)
        inks = {rows[y][x] for y in range(top, top + 16) for x in range(16, 624)} - {BLACK}
        if inks != {want}:
            failures.append(f"{int(number):04d}.png row {row}: colours {sorted(inks)}")
    else:
        failures.append(f"unknown check {check}")

for failure in failures:
    print(f"FAIL: {failure}", file=sys.stderr)
sys.exit(1 if failures else 0)
PYTHON
    then
        fail "$name: file checks"
    fi
}

block=$'\u2588'

# A whole run: "y", a sobriety date, Escape on the results.
snap whole 06-15-1998 'y03-20-1991{esc}'
[[ $status -eq 0 ]] || fail "whole: exit status $status: $(cat "$work/whole.err")"
expect_screens whole 12
expect_exit whole "date 06-15-1998" "beeps 0" "screens 12" "ended user-left"
for png in "$work"/whole/*.png; do
    file "$png" | grep -q 'PNG image data, 640 x 480, 8-bit/color RGB, non-interlaced' ||
        fail "$(file "$png")"
done
check_files whole lines:12 frame:1 frame:12 \
    "text:1:8:36:06-15-1998" "text:1:11:30:Is this correct [y/n]?" "text:1:13:40:$block" \
    "text:2:17:33:Please input your" "text:2:19:28:Sobriety Date [mm-dd-yyyy]" \
    "text:2:21:36:$block" "text:11:21:36:03-20-199$block" \
    "text:12:10:24: 7 years, 2 months, and 27 days!" \
    "text:12:12:22:That is a total of 2,645 days, or" "text:12:15:41:228,528,000 seconds!" \
    "text:12:24:15:Press [SPACE] for another date. Any other key to exit." \
    ink:12:10:cyan ink:12:17:cyan ink:12:21:green ink:12:24:green

# Named keys and braces: a correction, keys the fields ignore, a backspace,
# SPACE for another date, and Enter to leave. The exit puts the date back.
snap named 06-15-1998 'n12/31/1999y{f1}{tab}{{}}0{bs}03-20-1991{space}y03-20-1991{enter}'
[[ $status -eq 0 ]] || fail "named: exit status $status: $(cat "$work/named.err")"
expect_screens named 41
expect_exit named "date 06-15-1998" "beeps 0" "screens 41" "ended user-left"
check_files named lines:41 \
    "text:2:6:22:Please input today's date:" "text:2:8:36:$block         " \
    "text:12:8:36:12-31-1999" "text:18:21:36:0$block" "text:19:21:36:$block " \
    "text:29:12:22:That is a total of 3,209 days, or" "text:30:8:36:12-31-1999" \
    "text:41:12:22:That is a total of 3,209 days, or"

# A rejected sobriety date: one beep and the title again; then the keys run out.
snap rejected 06-15-1998 'y02-30-1991'
[[ $status -eq 0 ]] || fail "rejected: exit status $status"
expect_screens rejected 12
expect_exit rejected "date 06-15-1998" "beeps 1" "screens 12" "ended keys-ran-out"
check_files rejected "text:12:13:40:$block" "text:12:21:1:$(printf '%80s' '')"

# Keys running out after a correction still put the clock's date back.
snap ranout 06-15-1998 'n12/31/1999y03-2'
[[ $status -eq 0 ]] || fail "ranout: exit status $status"
expect_exit ranout "date 06-15-1998" "beeps 0" "screens 17" "ended keys-ran-out"

# A typed date the clock refuses: a beep, the question again, the clock as it was.
snap refused 06-15-1998 'n02-29-1999'
expect_exit refused "date 06-15-1998" "beeps 1" "screens 12" "ended keys-ran-out"
check_files refused "text:12:8:36:06-15-1998" "text:12:6:37:Today is:"

# Usage errors: status 2, a message naming the usage, and no run.
for keys in 'y{nope}' 'y}' 'y{' '{Space}'; do
    snap badkey 06-15-1998 "$keys"
    [[ $status -eq 2 ]] || fail "keys '$keys': exit status $status, expected 2"
    grep -q 'Usage: daywell-snap' "$work/badkey.err" || fail "keys '$keys': no usage message"
    [[ ! -e $work/badkey/exit.txt ]] || fail "keys '$keys': a run took place"
    rm -rf "$work/badkey"
done
for today in 13-01-1999 6-15-1998 02-29-1900 12-31-1899 ''; do
    snap badtoday "$today" 'y'
    [[ $status -eq 2 ]] || fail "today '$today': exit status $status, expected 2"
    [[ ! -e $work/badtoday/exit.txt ]] || fail "today '$today': a run took place"
    rm -rf "$work/badtoday"
done

# A today outside the clock's years (1980 to 2099) is one the user must
# correct: "y" on it beeps and asks again; corrected to 01-01-1980, the span
# from 1900 (which is no leap year) goes through.
snap early 01-01-1901 'yn01-01-1980y01-01-1900'
[[ $status -eq 0 ]] || fail "today 01-01-1901: exit status $status, expected 0"
expect_exit early "date 01-01-1901" "beeps 1" "screens 24" "ended keys-ran-out"
grep -q 'Is this correct \[y/n\]?' "$work/early/0002.txt" && grep -q '01-01-1901' "$work/early/0002.txt" ||
    fail "today 01-01-1901: 'y' did not ask again with the clock's date"
grep -q 'That is a total of 29,220 days, or' "$work/early/0024.txt" ||
    fail "today 01-01-1901 corrected to 01-01-1980: the results screen does not show 29,220 days"
snap wild 06-15-2150 'y'
expect_exit wild "date 06-15-2150" "beeps 1" "screens 2" "ended keys-ran-out"
set +e
"$DAYWELL_SNAP" --today 06-15-1998 --keys y >/dev/null 2>"$work/noout.err"
status=$?
set -e
[[ $status -eq 2 ]] || fail "no --out: exit status $status, expected 2"

if ((failures > 0)); then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "daywell-snap: all checks passed"

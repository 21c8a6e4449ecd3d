#!/usr/bin/env bash
# The forms of `daywell --print` (--format text, line, days, json, ics, png), with
# --today, --output and --scale, as a script sees them; the next milestones in
# each; writes that fail (a full disk, a closed pipe); and the command line
# read the GNU way: abbreviations, `--`, `=`, and its usage errors, every
# argument echoed quoted. JSON is read with python3's json module, calendar
# files with python3-icalendar, pictures
# with the standard library's zlib, and compared with daywell-snap's.
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
: "${DAYWELL_SNAP:?the path of the daywell-snap binary}"
export TZ=UTC
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

source "$here/common.bash"
work_folder

expect_output() {  # WANT ARGS...: status 0, nothing on stderr, exactly WANT (and a line feed)
    local want=$1
    shift
    run "$@"
    [[ $status -eq 0 ]] || fail "daywell $*: status $status, want 0 ($(cat "$work/err"))"
    [[ ! -s $work/err ]] || fail "daywell $*: wrote to stderr: $(cat "$work/err")"
    [[ $(cat "$work/out") == "$want" ]] || fail "daywell $*: printed '$(cat "$work/out")', want '$want'"
    [[ $(tail -c1 "$work/out" | od -An -c | tr -d ' ') == '\n' ]] || fail "daywell $*: no line feed at the end"
}

expect_usage_error() {  # MESSAGE ARGS...: status 2, nothing on stdout, the two lines of a usage error
    local want=$1
    shift
    run "$@"
    [[ $status -eq 2 ]] || fail "daywell $*: status $status, want 2"
    [[ ! -s $work/out ]] || fail "daywell $*: wrote to stdout"
    local expected
    expected=$(printf '%s\n' "daywell: $want" "Try 'daywell --help' for more information.")
    [[ $(cat "$work/err") == "$expected" ]] || fail "daywell $*: said '$(cat "$work/err")', want '$want'"
}

readme=(--print 03-20-1991 --today 1998-06-15)

# 1. line and days.
expect_output "7 years, 2 months, 27 days (2,645 days); next: 8 years on 03-19-1999, in 277 days" \
    "${readme[@]}" --format=line
expect_output "0 years, 0 months, 1 day (1 day); next: 24 hours on 06-15-1998, today" \
    --print 1998-06-15 --today 1998-06-15 --format line
expect_output "1 year, 1 month, 1 day (397 days); next: 2 years on 05-14-1999, in 333 days" \
    --print 05-15-1997 --today 1998-06-15 --format line
# A sobriety date on the 1st: the anniversary is the first day the span shows it.
expect_output "6 years, 11 months, 31 days (2,557 days); next: 7 years on 08-01-2012, in 1 day" \
    --print 2005-08-01 --today 2012-07-31 --format=line
expect_output "7 years, 0 months, 1 day (2,558 days); next: 7 years on 08-01-2012, today" \
    --print 2005-08-01 --today 2012-08-01 --format=line
expect_output 2645 "${readme[@]}" --format=days
expect_output 73049 --print 1900-01-01 --today 2099-12-31 --format days

# 2. text: the next milestones after the results screen's lines.
run "${readme[@]}"
[[ $(sed -n '10,$p' "$work/out") == $'\nNext milestones:\n8 years on 03-19-1999, in 277 days\n5,000 days on 11-25-2004, in 2,355 days' ]] ||
    fail "text: the milestones read '$(sed -n '10,$p' "$work/out")'"
run --print 2026-01-01 --today 2026-01-15
[[ $(sed -n '12,$p' "$work/out") == $'30 days on 01-30-2026, in 15 days\n1 year on 01-01-2027, in 351 days\n1,000 days on 09-26-2028, in 985 days' ]] ||
    fail "text on day 15: the milestones read '$(sed -n '12,$p' "$work/out")'"

# 3. json, read by a real parser; every number and date checked with datetime.
for pair in 03-20-1991:1998-06-15 02-29-1996:2000-02-29 1900-01-01:2099-12-31 2024-01-31:2024-02-29 \
    2026-12-22:2026-12-22; do
    run --print "${pair%%:*}" --today "${pair#*:}" --format=json
    [[ $status -eq 0 && ! -s $work/err ]] || { fail "json for $pair: status $status"; continue; }
    python3 - "$work/out" "${pair%%:*}" "${pair#*:}" <<'PYEOF' || fail "json for $pair"
import datetime
import json
import sys

text = open(sys.argv[1], encoding="utf-8").read()
answer = json.loads(text)
assert text.endswith("}\n") and text.count("\n") == 1, "not one line"

def day(text):
    if text[4] == "-":
        return datetime.date.fromisoformat(text)
    month, day_, year = text.split("-")
    return datetime.date(int(year), int(month), int(day_))

sobriety, today = day(sys.argv[2]), day(sys.argv[3])
assert answer["sobriety_date"] == sobriety.isoformat(), answer["sobriety_date"]
assert answer["today"] == today.isoformat(), answer["today"]
total = (today - sobriety).days + 1  # the sobriety date is day 1
for key, factor in (("total_days", 1), ("total_hours", 24), ("total_minutes", 1440), ("total_seconds", 86400)):
    assert type(answer[key]) is int and answer[key] == total * factor, (key, answer[key])
for key in ("years", "months", "days"):
    assert type(answer[key]) is int and answer[key] >= 0, key
assert answer["months"] <= 11 and answer["days"] <= 31
milestones = answer["milestones"]
assert {m["kind"] for m in milestones} >= {"anniversary", "total"}, milestones
last = -1
for m in milestones:
    when = datetime.date.fromisoformat(m["date"])
    assert type(m["days_left"]) is int and m["days_left"] == (when - today).days >= 0, m
    assert m["days_left"] >= last, "not earliest first"
    last = m["days_left"]
    count = int(m["name"].split()[0].replace(",", ""))
    # The number and unit as data, the same as the display name's.
    assert type(m["count"]) is int and m["count"] == count, m
    assert m["unit"] in ("hours", "days", "months", "years"), m
    assert m["name"].split()[1].rstrip("s") == m["unit"].rstrip("s"), m
    assert m["unit"] == {"anniversary": "years", "total": "days"}.get(m["kind"], m["unit"]), m
    if m["kind"] == "total":
        assert m["name"].endswith(" days") and (when - sobriety).days + 1 == count, m
print("json", sys.argv[2], sys.argv[3], "ok")
PYEOF
done

# 3b. ics, read by a real iCalendar parser (Debian's python3-icalendar, for
# Debian's python3) and checked against the JSON form: asked on today, then on
# the day after the earliest milestone it names, and so on, the JSON's
# milestones up to the tenth anniversary to come are the file's events. A 1st
# of the month, a 29 February, one whose ten years pass 5,000 days and one
# whose pass 10,000, a first day, and the last today the dates allow.
ics_python=/usr/bin/python3
"$ics_python" -c 'import icalendar' 2>/dev/null ||
    fail "ics: Debian's python3-icalendar is not installed for $ics_python (tools/bootstrap installs it)"
for pair in 2005-08-01:2012-07-31 1996-02-29:2000-02-29 03-20-1991:1998-06-15 1998-06-15:2020-01-01 \
    2026-12-22:2026-12-22 1900-01-01:2099-12-31; do
    run --print "${pair%%:*}" --today "${pair#*:}" --format=ics
    [[ $status -eq 0 && ! -s $work/err ]] || { fail "ics for $pair: status $status, $(cat "$work/err")"; continue; }
    cp "$work/out" "$work/ics"
    run --print "${pair%%:*}" --today "${pair#*:}" --format=ics --output "$work/file.ics"
    [[ $status -eq 0 && ! -s $work/out ]] && cmp -s "$work/ics" "$work/file.ics" || fail "ics for $pair: --output FILE differs"
    run --print "${pair%%:*}" --today "${pair#*:}" --format=ics --output -
    cmp -s "$work/ics" "$work/out" || fail "ics for $pair: --output - differs"
    "$ics_python" - "$work/ics" "${pair%%:*}" "${pair#*:}" "${unprivileged[@]}" "$DAYWELL" <<'PYEOF' || fail "ics for $pair"
import datetime
import json
import subprocess
import sys

import icalendar

path, sobriety_text, today_text, command = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
raw = open(path, "rb").read()

def day(text):
    if text[4] == "-":
        return datetime.date.fromisoformat(text)
    month, day_, year = text.split("-")
    return datetime.date(int(year), int(month), int(day_))

sobriety, today = day(sobriety_text), day(today_text)

# The lines as written: CRLF ends, at most 75 octets, folds outside UTF-8 sequences.
assert raw.endswith(b"END:VCALENDAR\r\n"), raw[-40:]
assert raw.count(b"\n") == raw.count(b"\r\n") == raw.count(b"\r"), "a line end that is not CRLF"
lines = raw.split(b"\r\n")[:-1]
assert all(len(line) <= 75 for line in lines), max(lines, key=len)
assert any(line.startswith(b" ") for line in lines), "no folded line: the folding is not exercised"
unfolded = raw.replace(b"\r\n ", b"").decode("utf-8")

calendar = icalendar.Calendar.from_ical(raw)
assert calendar.name == "VCALENDAR", calendar.name
assert str(calendar["VERSION"]) == "2.0", calendar["VERSION"]
assert str(calendar["PRODID"]).startswith("-//Daywell//"), calendar["PRODID"]
events = list(calendar.walk("VEVENT"))
got = {}
stamp = datetime.datetime.combine(today, datetime.time(0), tzinfo=datetime.timezone.utc)
for event in events:
    start = event.decoded("DTSTART")
    assert type(start) is datetime.date, ("not an all-day date", start)
    assert event["DTSTART"].params.get("VALUE") == "DATE", event["DTSTART"].params
    assert event.decoded("DTEND") == start + datetime.timedelta(days=1), event.decoded("DTEND")
    assert event.decoded("DTSTAMP") == stamp, event.decoded("DTSTAMP")
    summary = str(event["SUMMARY"])
    assert summary.endswith(" sober"), summary
    name = summary[: -len(" sober")]
    count, unit = int(name.split()[0].replace(",", "")), name.split()[1]
    unit = unit if unit.endswith("s") else unit + "s"
    uid = str(event["UID"])
    assert uid == f"{sobriety:%Y%m%d}-{count}-{unit}@daywell", uid
    assert uid not in got, ("the UID twice", uid)
    assert "," not in name or f"SUMMARY:{name.replace(',', chr(92) + ',')} sober" in unfolded, "the comma unescaped"
    got[uid] = (name, start)

# The day counts by datetime: day N is the sobriety date plus N - 1 days.
for name, start in got.values():
    if name.endswith(" days") or name == "24 hours":
        count = 1 if name == "24 hours" else int(name.split()[0].replace(",", ""))
        assert start == sobriety + datetime.timedelta(days=count - 1), (name, start)
    assert start >= today, (name, start)
anniversaries = sorted(start for name, start in got.values() if name.endswith(("year", "years")))
assert len(anniversaries) == 10, anniversaries

# The JSON form as the days go by, within the years --today takes.
last = min(anniversaries[-1], datetime.date(2099, 12, 31))
walked = {}
asked = today
while asked <= last:
    done = subprocess.run(command + ["--print", sobriety.isoformat(), "--today", asked.isoformat(),
                                     "--format=json"], stdout=subprocess.PIPE, check=True)
    milestones = json.loads(done.stdout)["milestones"]
    for m in milestones:
        when = datetime.date.fromisoformat(m["date"])
        if when <= anniversaries[-1]:
            walked[f"{sobriety:%Y%m%d}-{m['count']}-{m['unit']}@daywell"] = (m["name"], when)
    asked = datetime.date.fromisoformat(milestones[0]["date"]) + datetime.timedelta(days=1)
within = {uid: value for uid, value in got.items() if value[1] <= last}
assert within == {uid: value for uid, value in walked.items() if value[1] <= last}, (
    sorted(set(within.items()) ^ set(walked.items())))
print("ics", sobriety_text, today_text, len(events), "events ok")
PYEOF
done

# 4. png: the results screen exactly as the program draws it.
"${unprivileged[@]}" "$DAYWELL_SNAP" --today 06-15-1998 --keys "y03-20-1991" --out "$work/snap" >/dev/null
run "${readme[@]}" --format=png
[[ $status -eq 0 && ! -s $work/err ]] || fail "png: status $status, $(cat "$work/err")"
cp "$work/out" "$work/card.png"
run "${readme[@]}" --format=png --output "$work/card-file.png"
[[ $status -eq 0 && ! -s $work/out ]] || fail "png --output: status $status, or it wrote to stdout"
run "${readme[@]}" --format=png --scale 2 --output "$work/card2.png"
run "${readme[@]}" --format=png --scale=10 --output "$work/card10.png"
python3 - "$here" "$work/snap/0012.png" "$work/card.png" "$work/card-file.png" "$work/card2.png" \
    "$work/card10.png" <<'PYEOF' || fail "the png pictures"
import sys
sys.path.insert(0, sys.argv[1])
from png_pixels import png_size, read_png

snap, card, card_file, card2, card10 = (read_png(p) if i < 4 else p for i, p in enumerate(sys.argv[2:]))
assert snap[:2] == (640, 480), snap[:2]
assert card == snap, "--format=png differs from the headless driver's results screen"
assert card_file == snap, "--output differs"
width, height, rows = card2
assert (width, height) == (1280, 960), (width, height)
for y in range(960):
    row = snap[2][y // 2]
    doubled = b"".join(row[x * 3:x * 3 + 3] * 2 for x in range(640))
    assert rows[y] == doubled, f"--scale 2: row {y} is not the picture's row {y // 2} doubled"
assert png_size(card10) == (6400, 4800), png_size(card10)
colours = {snap[2][y][x:x + 3] for y in range(480) for x in range(0, 1920, 3)}
assert colours == {b"\0\0\0", b"\0\xaa\0", b"\0\xaa\xaa"}, colours
print("png ok")
PYEOF
# Never to a terminal: standard output in a pseudo-terminal.
script -qec "'$DAYWELL' ${readme[*]} --format=png; echo \"status \$?\"" /dev/null >"$work/tty" 2>&1 </dev/null || true
grep -q 'not written to a terminal' "$work/tty" || fail "png to a terminal: '$(cat -v "$work/tty")'"
grep -q 'status 2' "$work/tty" || fail "png to a terminal: not status 2: '$(cat -v "$work/tty")'"
! grep -q 'IHDR' "$work/tty" || fail "png to a terminal: picture bytes reached it"
script -qec "'$DAYWELL' ${readme[*]} --format=png --output -; echo \"status \$?\"" /dev/null >"$work/tty" 2>&1 </dev/null || true
grep -q 'status 2' "$work/tty" || fail "png to a terminal with --output -: '$(cat -v "$work/tty")'"

# 5. Writes that fail: a full disk is reported, a closed pipe ends quietly.
for args in "--help" "--version" "${readme[*]}" "${readme[*]} --format=json" "${readme[*]} --format=png" \
    "${readme[*]} --format=ics" \
    "${readme[*]} --output -" "${readme[*]} --format=png --output=-"; do
    set +e
    # shellcheck disable=SC2086  # the words of each case are meant to split
    "${unprivileged[@]}" "$DAYWELL" $args >/dev/full 2>"$work/err"
    status=$?
    set -e
    [[ $status -eq 1 ]] || fail "daywell $args >/dev/full: status $status, want 1"
    [[ $(cat "$work/err") == "daywell: write error: No space left on device" ]] ||
        fail "daywell $args >/dev/full said '$(cat "$work/err")'"
done
run "${readme[@]}" --output /dev/full
[[ $status -eq 1 && $(cat "$work/err") == "daywell: write error on '/dev/full': No space left on device" ]] ||
    fail "--output /dev/full: status $status, '$(cat "$work/err")'"
[[ -c /dev/full ]] || fail "--output /dev/full removed the device"
# --output replaces a file whole or not at all, through a symbolic link too
# (the link stays): a write cut short by the file size limit (EFBIG, or the
# SIGXFSZ it sends) or by a full disk leaves the old file as it was and no
# temporary file beside it; a write that works keeps the old file's mode.
python3 - "$work/replace" "${unprivileged[@]}" "$DAYWELL" "${readme[@]}" --format=png --scale=10 <<'PYEOF' ||
import os
import resource
import signal
import stat
import subprocess
import sys

folder, command = sys.argv[1], sys.argv[2:]
os.makedirs(folder)
OLD = b"the old file\n"


def limited(ignore_signal):
    def start():
        resource.setrlimit(resource.RLIMIT_FSIZE, (20000, 20000))
        if ignore_signal:
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    return start


# name given, what to run it under, status, stderr's end
for through_link in (False, True):
    for ignore_signal, want_status, want_err in ((True, 1, b": File too large\n"),
                                                 (False, -signal.SIGXFSZ, b"")):
        for name in os.listdir(folder):
            os.unlink(os.path.join(folder, name))
        old = os.path.join(folder, "old.png")
        with open(old, "wb") as f:
            f.write(OLD)
        given = old
        if through_link:
            given = os.path.join(folder, "link.png")
            os.symlink("old.png", given)
        done = subprocess.run(command + ["--output", given], stderr=subprocess.PIPE,
                              preexec_fn=limited(ignore_signal))
        case = (through_link, ignore_signal)
        assert done.returncode == want_status, (case, done.returncode, done.stderr)
        assert done.stderr.endswith(want_err), (case, done.stderr)
        with open(old, "rb") as f:
            assert f.read() == OLD, (case, "the old file was changed")
        want_names = {"old.png", "link.png"} if through_link else {"old.png"}
        assert set(os.listdir(folder)) == want_names, (case, os.listdir(folder))
        if through_link:
            assert os.readlink(given) == "old.png", case

# A write that works: through the link, into the file it names, mode kept.
os.chmod(old, 0o640)
done = subprocess.run(command + ["--output", given])
assert done.returncode == 0, done.returncode
assert os.path.islink(given) and os.readlink(given) == "old.png"
with open(old, "rb") as f:
    assert f.read(8) == b"\x89PNG\r\n\x1a\n", "the file the link names was not replaced"
assert stat.S_IMODE(os.stat(old).st_mode) == 0o640, oct(os.stat(old).st_mode)
assert set(os.listdir(folder)) == {"old.png", "link.png"}, os.listdir(folder)
print("replaced whole ok")
PYEOF
    fail "--output replacing a file"
# A full disk: a 400 KiB tmpfs in a mount namespace of its own, where the
# privilege to make one is at hand.
if unshare -m true 2>/dev/null; then
    set +e
    disk_said=$(unshare -m bash -c '
        set -e
        mount -t tmpfs -o size=400k tmpfs "$1"
        cd "$1"
        printf "the old file\n" >old.png
        ln -s old.png link.png
        head -c 300k /dev/zero >filler
        for given in old.png link.png; do
            if "${@:2}" --output "$given" 2>err; then echo "wrote $given"; fi
            cat err
            [[ $(cat old.png) == "the old file" ]] || echo "$given: old file changed"
            [[ -L link.png ]] || echo "$given: link gone"
        done
        ls -A | tr "\n" " "
    ' full "$work/replace" "${unprivileged[@]}" "$DAYWELL" "${readme[@]}" --format=png --scale=10 2>&1)
    set -e
    want_said="daywell: write error on 'old.png': No space left on device
daywell: write error on 'link.png': No space left on device
err filler link.png old.png "
    [[ $disk_said == "$want_said" ]] || fail "--output on a full disk: '$disk_said'"
fi
python3 - "${unprivileged[@]}" "$DAYWELL" "${readme[@]}" --format=png --scale=10 <<'PYEOF' || fail "a closed pipe"
import os
import signal
import subprocess
import sys

for ignored in (False, True):
    read_end, write_end = os.pipe()
    os.close(read_end)
    pre = (lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)) if ignored else None
    done = subprocess.run(sys.argv[1:], stdout=write_end, stderr=subprocess.PIPE, preexec_fn=pre)
    os.close(write_end)
    assert done.stderr == b"", (ignored, done.stderr)
    want = 1 if ignored else -signal.SIGPIPE
    assert done.returncode == want, (ignored, done.returncode)
print("closed pipe ok")
PYEOF

# 6. The command line the GNU way.
expect_output 2645 --pri=03-20-1991 --tod 1998-06-15 --form days
expect_output 2645 --format days --today=1998-06-15 --print -- 03-20-1991
expect_output 2645 --print --format=days --today 1998-06-15 03-20-1991
run -h
[[ $status -eq 0 ]] && grep -q '^Usage: daywell' "$work/out" || fail "-h: status $status"
run -V
[[ $status -eq 0 ]] && head -n1 "$work/out" | grep -q '^daywell ' || fail "-V: status $status"
expect_usage_error "unrecognized option '--x'" --x
expect_usage_error "unrecognized option '--'\$'\\033''[31mx'" $'--\e[31mx'
grep -q $'\e' "$work/err" && fail "an escape byte reached stderr"
expect_usage_error "invalid option -- 'x'" -x
# A date that begins with '-' is read as short options.
for entry in "5:--print -5-3-2000" "5:-5-3-2000 --print" "0:--today 1998-06-15 --print -05-03-2000"; do
    # shellcheck disable=SC2086  # the words of each case are meant to split
    expect_usage_error "invalid option -- '${entry%%:*}' (a DATE that begins with '-' is given as --print=DATE)" ${entry#*:}
done
expect_usage_error "option '--help' doesn't allow an argument" --help=x
expect_usage_error "option '--s' is ambiguous; possibilities: '--set-system-clock' '--scale' '--show'" --s
expect_usage_error "option '--today' requires an argument" --print 03-20-1991 --today
expect_usage_error "option '--help' doesn't allow an argument" --help=me
expect_usage_error "invalid argument 'svg' for '--format': it is text, line, days, json, ics or png" --print --format svg
expect_usage_error "invalid argument \$'\\033' for '--format': it is text, line, days, json, ics or png" --print --format $'\e'
for scale in 0 11 2x -1 ''; do
    expect_usage_error "invalid argument '$scale' for '--scale': a whole number from 1 to 10" \
        "${readme[@]}" --format=png --scale "$scale"
done
expect_usage_error "--scale goes with --format=png" "${readme[@]}" --scale 2
expect_usage_error "--scale goes with --format=png" "${readme[@]}" --format=ics --scale 2
expect_usage_error "--format goes with --print" --format=json
expect_usage_error "--output goes with --print" --output x
expect_usage_error "--format goes with --print" --remember 1991-03-20 --today 1998-06-15 --format json
expect_usage_error "--today goes with --print or --remember" --today 1998-06-15
expect_usage_error "--set-system-clock is for the screens; it does not go with --forget" --forget --set-system-clock
expect_usage_error "extra operand '1998-06-15'" --print 03-20-1991 1998-06-15
expect_usage_error "--terminal is for the screens; it does not go with --print" --print 03-20-1991 --terminal
expect_usage_error "--print and --remember exclude each other" --print 03-20-1991 --remember 03-20-1991
expect_usage_error "--terminal and --window exclude each other" --terminal --window
run --print 03-20-1991 --today 1998-13-01
[[ $status -eq 2 && $(cat "$work/err") == "daywell: invalid date '1998-13-01' for '--today': a real date from 1900 on, as YYYY-MM-DD or MM-DD-YYYY" ]] ||
    fail "--today 1998-13-01: status $status, '$(cat "$work/err")'"
run --print 03-20-1991 --today 2150-01-01
[[ $status -eq 2 && $(cat "$work/err") == "daywell: today's date 2150-01-01 is outside the years 1980 to 2099 that Daywell counts to (--today)" ]] ||
    fail "--today 2150-01-01: status $status, '$(cat "$work/err")'"
run --print $'03-20-1991\e[2J' --today 1998-06-15
[[ $status -eq 2 ]] && ! grep -q $'\e' "$work/err" && grep -q "^daywell: '03-20-1991'\$'\\\\033''\\[2J' cannot be used" "$work/err" ||
    fail "a date with an escape: status $status, '$(cat -v "$work/err")'"

finish

#!/usr/bin/env bash
# The answer's forms that the store's options print, through a small driver of
# them (tests/answer_forms.cpp): what is saved, against python's decimal, over
# many random amounts and day counts; the forms of every counter, their json
# read by python's json and their calendar by python3-icalendar; a counter's
# history against python's datetime. Names and notes hold quotes,
# backslashes, control bytes and bytes that are not UTF-8.
set -euo pipefail

: "${DAYWELL_ANSWER_FORMS:?the path of the daywell_answer_forms driver}"
export TZ=UTC
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/common.bash"

/usr/bin/python3 -c 'import icalendar' 2>/dev/null ||
    fail "Debian's python3-icalendar is not installed for /usr/bin/python3 (tools/bootstrap installs it)"

/usr/bin/python3 - "$DAYWELL_ANSWER_FORMS" <<'PYEOF' || fail "the answer's forms"
import datetime
import decimal
import json
import random
import re
import subprocess
import sys

import icalendar

driver = sys.argv[1]
rng = random.Random(20270102)
decimal.getcontext().prec = 80
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def run(args, cases):
    done = subprocess.run([driver] + args, input=cases, stdout=subprocess.PIPE, check=True)
    return done.stdout


def hexed(text):
    if text is None:
        return "-"
    return (text.encode("utf-8") if isinstance(text, str) else text).hex()


# 1. What is saved: decimal's product, with the amount's decimals.
def amount_text():
    whole = str(rng.choice([0, rng.randrange(1, 10), rng.randrange(1, 10 ** rng.randrange(1, 13))]))
    decimals = rng.randrange(0, 7)
    return whole + ("." + "".join(rng.choice("0123456789") for _ in range(decimals)) if decimals else "")


days = [0, 1, 2, 975, 73049, 2 ** 31, 2 ** 63 - 1]
cases = [(amount_text(), rng.choice(days + [rng.randrange(0, 73050)])) for _ in range(5000)]
cases += [(a, d) for a in ("999999999999.999999", "0.000001", "0", "0.00", "12.50", "20") for d in days]
out = run(["saved"], "".join(f"{a}\t{d}\n" for a, d in cases).encode()).decode().splitlines()
check(len(out) == len(cases), "saved: one line per case")
for (amount, count), line in zip(cases, out):
    want = (decimal.Decimal(amount) * count).quantize(decimal.Decimal(amount))
    check(line == f"ok\t{want:f}", f"saved {amount} x {count}: {line}, want {want:f}")

# The texts refused, and those taken with their unit.
bad = ["", " ", "-1", "-0.5", "+5", "abc", "1.2.3", "12.", ".5", "1e3", "1,000", "12,50", "012",
       "1234567890123", "1.1234567", "12.50 EUR extra", "12.50 EUR2", "12.50 €-", "5 e\x1b[31m",
       "5 \x00", "5 a\u200bb", "5 " + "x" * 25, "nan", "inf", "0x10", "１２"]
out = run(["saved"], "".join(f"{t}\t1\n" for t in bad).encode()).decode().splitlines()
for text, line in zip(bad, out):
    check(line.startswith("fault\t") and len(line) > 10 and "\x1b" not in line, f"refused {text!r}: {line}")
good = {"12.50 EUR": "12.50", "20 cigarettes": "20", "0.07": "0.07", "0": "0", "  3 $  ": "3",
        "999999999999.999999 z": "999999999999.999999", "1 €": "1", "2 Zigaretten": "2",
        "4 сигарет": "4", "1 香烟": "1", "5 " + "x" * 24: "5"}
out = run(["saved"], "".join(f"{t}\t1\n" for t in good).encode()).decode().splitlines()
for (text, want), line in zip(good.items(), out):
    check(line == f"ok\t{want}", f"taken {text!r}: {line}")

# 2. --print's forms with a per-day amount, and every counter's.
today = datetime.date(2026, 9, 14)
counters = [  # name, sobriety date, per-day
    (None, "2005-08-01", "12.50 EUR"),
    ("Alcohol", "2019-02-28", "-"),
    ("Smoking", "2005-08-01", "20 cigarettes"),
    ("Café Ölçü länger als vierzig Zeichen nicht, aber lang", "2026-09-14", "0.07"),
    ('q"u\\o\tte\x1b[2J\u0085', "1996-02-29", "999999999999.999999 €"),
    (b"bad\xff\xc3(", "1900-01-01", "-"),
]
lines = "".join(f"{hexed(n)}\t{d}\t{p}\n" for n, d, p in counters).encode()


def json_name(name):
    if isinstance(name, bytes):
        return name.decode("utf-8", "replace")
    return name


singles = run(["one", "json", today.isoformat()], lines).decode().splitlines()
check(len(singles) == len(counters), "one json line per counter")
for (name, start, per_day), text in zip(counters, singles):
    answer = json.loads(text)
    total = (today - datetime.date.fromisoformat(start)).days + 1
    check(answer["total_days"] == total, f"json days of {name!r}")
    if per_day == "-":
        check("saved" not in answer, f"json of {name!r}: saved without an amount")
        continue
    amount, _, unit = per_day.partition(" ")
    saved = answer["saved"]
    check(list(answer)[-1] == "saved" and list(saved) == ["per_day", "unit", "total"], f"saved's place: {saved}")
    want = (decimal.Decimal(amount) * total).quantize(decimal.Decimal(amount))
    check(saved == {"per_day": amount, "unit": unit, "total": f"{want:f}"}, f"saved {saved}, want {want:f}")

all_json = run(["all", "json", today.isoformat()], lines)
check(all_json.endswith(b"]\n") and all_json.count(b"\n") == 1, "all json: one line")
check(not re.search(rb"[\x00-\x1f\x7f]", all_json[:-1]), "all json: a raw control byte")
objects = json.loads(all_json)
check(len(objects) == len(counters), "all json: every counter")
for (name, *_), got, single in zip(counters, objects, singles):
    check(list(got)[0] == "name" and got["name"] == json_name(name), f"all json name {got['name']!r}")
    check({k: v for k, v in got.items() if k != "name"} == json.loads(single), f"all json of {name!r}")

lines_form = run(["all", "line", today.isoformat()], lines).decode("utf-8", "replace").splitlines()
days_form = run(["all", "days", today.isoformat()], lines).decode("utf-8", "replace").splitlines()
text_form = run(["all", "text", today.isoformat()], lines).decode("utf-8", "replace")
check(len(lines_form) == len(days_form) == len(counters), "all line and days: one line per counter")
check(text_form.count("\n== ") == len(counters) - 1 and text_form.startswith("== (unnamed) ==\n"), "all text: headings")
for shown in (lines_form, [line.replace("\t", " ", 1) for line in days_form], text_form.splitlines()):
    for line in shown:
        check(not re.search("[\x00-\x1f\x7f-\x9f]", line), f"a control reached a terminal: {line!r}")
saved = decimal.Decimal("12.50") * ((today - datetime.date(2005, 8, 1)).days + 1)
check(lines_form[0].startswith("(unnamed): ") and f"; saved {saved:,f} EUR; next: " in lines_form[0], lines_form[0])
check(lines_form[1].startswith("Alcohol: ") and "saved" not in lines_form[1], lines_form[1])
check(days_form[:2] == [f"(unnamed)\t{(today - datetime.date(2005, 8, 1)).days + 1}",
                        f"Alcohol\t{(today - datetime.date(2019, 2, 28)).days + 1}"], days_form[:2])
check(lines_form[4].startswith('q"u\\o\\x09te\\x1B[2J\\xC2\\x85: '), lines_form[4])

# 3. One calendar for them all, read by python3-icalendar.
single_ics = run(["one", "ics", today.isoformat()], lines[: lines.index(b"\n") + 1])
raw = run(["all", "ics", today.isoformat()], lines)
check(raw.startswith(single_ics[: single_ics.index(b"BEGIN:VEVENT")]), "all ics: not the same head")
check(single_ics[single_ics.index(b"BEGIN:VEVENT"):-len(b"END:VCALENDAR\r\n")] in raw,
      "all ics: the unnamed counter's events are not today's file's")
check(all(len(line) <= 75 for line in raw.split(b"\r\n")), "all ics: a line over 75 octets")
calendar = icalendar.Calendar.from_ical(raw)
uids = [str(event["UID"]) for event in calendar.walk("VEVENT")]
check(len(uids) == len(set(uids)), "all ics: a UID twice")
by_counter = {}
for event in calendar.walk("VEVENT"):
    summary = str(event["SUMMARY"])
    uid = str(event["UID"])
    named = re.fullmatch(r"(\d{8})-(\d+)-([a-z]+)(?:-([A-Za-z0-9_.-]+))?@daywell", uid)
    check(named is not None, f"all ics: UID {uid}")
    by_counter.setdefault(named.group(4), []).append((summary, event.decoded("DTSTART")))
for name, start, _ in counters:
    key = None if name is None else "".join(
        chr(b) if chr(b).isascii() and (chr(b).isalnum() or chr(b) in "-_") else f".{b:02X}"
        for b in (name if isinstance(name, bytes) else name.encode()))
    events = by_counter.get(key, [])
    one = icalendar.Calendar.from_ical(run(["one", "ics", today.isoformat()], f"-\t{start}\t-\n".encode()))
    want = [(str(e["SUMMARY"]), e.decoded("DTSTART")) for e in one.walk("VEVENT")]
    if name is not None:
        prefix = re.sub("[\x00-\x08\x0a-\x1f\x7f]", "", json_name(name)) + ": "
        want = [(prefix + summary, when) for summary, when in want]
    check(events == want, f"all ics: the events of {name!r}")

# 4. A history, against datetime.
def history_case(restarts):
    start = datetime.date(1990, 1, 1) + datetime.timedelta(days=rng.randrange(0, 9000))
    past = []
    for _ in range(restarts):
        length = rng.choice([1, 1, 2, rng.randrange(1, 400)])
        note = rng.choice([None, "", "moved house", 'a "quote" \\ and\ttab\nline', "\x1b[31mred\u009b",
                           "страх, 心, 🙂", b"\xff\xfe"])
        past.append((start, start + datetime.timedelta(days=length - 1), note))
        start += datetime.timedelta(days=length)
    return past, start, start + datetime.timedelta(days=rng.choice([0, rng.randrange(0, 2000)]))


for round_ in range(60):
    past, current, today = history_case(rng.choice([0, 1, 3, 40]))
    name = rng.choice([None, "Alcohol", 'we"ird\\\x07'])
    cases = (f"name\t{hexed(name)}\ncurrent\t{current}\n" +
             "".join(f"past\t{s}\t{e}\t{hexed(n)}\n" for s, e, n in past)).encode()
    got = json.loads(run(["history", "json", today.isoformat()], cases))
    check(list(got) == ["name", "streaks", "current", "longest"], f"history keys {list(got)}")
    check(got["name"] == name, f"history name {got['name']!r}")
    want_streaks = [{"start": s.isoformat(), "end": e.isoformat(), "days": (e - s).days + 1,
                     "note": json_name(n)} for s, e, n in past]
    check(got["streaks"] == want_streaks and all(list(s) == ["start", "end", "days", "note"] for s in got["streaks"]),
          f"history streaks {got['streaks'][:2]}")
    current_days = (today - current).days + 1
    check(got["current"] == {"start": current.isoformat(), "days": current_days}, f"current {got['current']}")
    everything = [(s, e) for s, e, _ in past] + [(current, today)]
    longest = max(everything, key=lambda span: ((span[1] - span[0]).days, -span[0].toordinal()))
    check(got["longest"] == {"start": longest[0].isoformat(), "end": longest[1].isoformat(),
                             "days": (longest[1] - longest[0]).days + 1}, f"longest {got['longest']}")
    line = run(["history", "line", today.isoformat()], cases).decode("utf-8", "replace").splitlines()
    text = run(["history", "text", today.isoformat()], cases).decode("utf-8", "replace").splitlines()
    check(len(line) == len(past) + 2 and len(text) == len(past) + 3, "history: a line per streak")
    for shown in line + text:
        check(not re.search("[\x00-\x1f\x7f-\x9f]", shown), f"history: a control reached a terminal: {shown!r}")
    for (s, e, _), shown in zip(past, line):
        check(shown.startswith(f"past: {s} to {e}, {(e - s).days + 1:,} day"), f"history line {shown!r}")
    check(line[-2] == f"current: {current} to {today} (today), {current_days:,} day" + ("s" if current_days != 1 else ""),
          line[-2])

# 5. Random notes of valid and broken UTF-8 and controls: the json always
# parses, giving back each note that was UTF-8; the text and line forms show
# no control, and each note without one as it is.
valid = ["a", "Z", " ", '"', "\\", "/", ";", ",", "\t", "\n", "\r", "\x00", "\x1b", "\x7f", "\u0085",
         "\u009b", "é", "心", "🙂", "\u202e", "\ufffd"]
broken = [b"\x80", b"\xff", b"\xc0\xaf", b"\xed\xa0\x80", b"\xe2\x82", b"\xf4\x90\x80\x80", b"\xc3"]
notes = []
for _ in range(2000):
    pieces = [rng.choice(valid).encode() if rng.random() < 0.85 else rng.choice(broken)
              for _ in range(rng.randrange(1, 12))]
    notes.append(b"".join(pieces))
start = datetime.date(1900, 1, 1)
cases = "name\t-\n" + "".join(
    f"past\t{start + datetime.timedelta(days=2 * at)}\t{start + datetime.timedelta(days=2 * at + 1)}\t{note.hex()}\n"
    for at, note in enumerate(notes))
cases += f"current\t{start + datetime.timedelta(days=2 * len(notes))}\n"
today = "2099-12-31"
raw = run(["history", "json", today], cases.encode())
raw.decode("utf-8")  # the document is UTF-8 whatever the notes held
check(not re.search(rb"[\x00-\x1f\x7f]|\xc2[\x80-\x9f]", raw[:-1]), "random notes: a raw control in json")
got = [streak["note"] for streak in json.loads(raw)["streaks"]]
for note, read in zip(notes, got):
    try:
        check(read == note.decode("utf-8"), f"random note {note!r} read back as {read!r}")
    except UnicodeDecodeError:
        check(read.replace("\ufffd", "") == note.decode("utf-8", "ignore").replace("\ufffd", ""),
              f"random note {note!r} read back as {read!r}")
for form in ("text", "line"):
    shown = run(["history", form, today], cases.encode()).split(b"\n")[:-1]
    check(len(shown) == len(notes) + (3 if form == "text" else 2), f"random notes: the {form} form's lines")
    for line in shown:
        text = line.decode("utf-8")
        check(not re.search("[\x00-\x1f\x7f-\x9f]", text), f"random notes: a control in {form}: {text!r}")
    offset = 1 if form == "text" else 0
    for note, line in zip(notes, shown[offset:]):
        try:
            plain = note.decode("utf-8")
        except UnicodeDecodeError:
            continue
        if plain and not re.search("[\x00-\x1f\x7f-\x9f]", plain):
            check(line.decode("utf-8").endswith(": " + plain), f"random note {plain!r} shown as {line!r}")

sys.exit(1 if failures else 0)
PYEOF

finish

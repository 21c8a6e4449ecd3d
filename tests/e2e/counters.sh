#!/usr/bin/env bash
# The kept counters: named counters beside the unnamed one, restarts and their
# history, refusals that change nothing, a damaged store refused with its line
# named and never written over, the earlier two-line file read and rewritten
# in the versioned shape only on a change, and --export / --import, checked
# with python's json and datetime rather than Daywell's own reading; and the
# README's session, run as it reads.
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
export TZ=UTC

source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
work_folder

export XDG_CONFIG_HOME=$work/xdg
store=$XDG_CONFIG_HOME/daywell/sobriety-date
today=2024-06-15

expect_error() {  # STATUS PATTERN WHAT: that status, nothing on stdout, one line holding PATTERN
    expect "$1" "$3"
    [[ ! -s $work/out ]] || fail "$3: wrote to stdout: $(cat "$work/out")"
    # A usage error points to --help on a second line.
    [[ $(grep -cv "^Try 'daywell --help'" "$work/err") -eq 1 ]] ||
        fail "$3: $(wc -l <"$work/err") lines on stderr: $(cat "$work/err")"
    grep -qF -- "$2" "$work/err" || fail "$3: the message '$(cat "$work/err")' lacks '$2'"
}
unchanged() {  # WHAT: the store is as it was saved in $work/before
    cmp -s "$store" "$work/before" || fail "$1 changed the store: $(diff "$work/before" "$store" | head -5)"
}
exported() {  # the store as python reads the export, one canonical line
    "${unprivileged[@]}" "$DAYWELL" --export | python3 -c 'import json, sys; print(json.dumps(json.load(sys.stdin), sort_keys=True))'
}

# 1. The two-line file an earlier Daywell wrote is read as the unnamed
# counter, and stays in that shape while nothing else is kept.
mkdir -p -m 700 "$(dirname "$store")"
printf 'daywell sobriety date\n1991-03-20\n' >"$store"
chmod 600 "$store"
run --print --today 1998-06-15 --format=days
[[ $status -eq 0 && $(cat "$work/out") == 2645 ]] || fail "the two-line file: '$(cat "$work/out")' ($(cat "$work/err"))"
run --remember 1991-03-21 --today 1998-06-15
expect 0 "--remember over the two-line file"
[[ $(cat "$store") == $'daywell sobriety date\n1991-03-21' ]] || fail "--remember alone changed the shape: '$(cat "$store")'"
# A restart is more than the one date: the versioned shape, the date kept.
run --restart 1998-01-01 --note "a hard winter" --today 1998-06-15
expect 0 "--restart of the unnamed counter"
[[ $(head -n1 "$store") == "daywell-store 1" ]] || fail "--restart did not write the versioned shape: '$(cat "$store")'"
[[ $(stat -c %a "$store") == 600 ]] || fail "the store's mode is $(stat -c %a "$store")"
python3 - "$(exported)" <<'EOF' || fail "the restarted unnamed counter"
import json, sys
got = json.loads(sys.argv[1])
want = [{"name": None, "start": "1998-01-01", "per_day": None,
         "history": [{"start": "1991-03-21", "end": "1997-12-31", "note": "a hard winter"}]}]
assert got["format"] == "daywell-export" and got["version"] == 1, got
assert got["counters"] == want, got["counters"]
EOF
run --print --today 1998-06-15 --format=days
[[ $(cat "$work/out") == 166 ]] || fail "--print after the restart: '$(cat "$work/out")'"
# --forget of the unnamed counter says that its history went, and of a date
# alone nothing, as it always has.
run --forget
expect 0 "--forget of the unnamed counter"
[[ ! -e $store && ! -s $work/err ]] || fail "--forget of the only counter: left the store, or complained"
[[ $(cat "$work/out") == "Forgot the unnamed counter and its history (1 past streak)." ]] ||
    fail "--forget of the unnamed counter and its history said '$(cat "$work/out")'"
run --remember 1991-03-21 --today 1998-06-15
run --forget
expect 0 "--forget of a date alone"
[[ ! -e $store && ! -s $work/out && ! -s $work/err ]] || fail "--forget of a date alone: left the store, or spoke"

# 2. Names: letters of any script, digits, spaces, '-' and '_', 1 to 40 of
# them. Anything else is refused, the character named, nothing changed.
run --remember 2020-01-01 --today "$today"
cp "$store" "$work/before"
good_names=("alcohol" "Zucker" "смартфон" "赌博" "αλκοόλ" "x" "two words" "night-shift_2"
    "$(printf 'a%.0s' {1..40})" "ΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩ")
for name in "${good_names[@]}"; do
    run --remember 2020-01-01 --today "$today" --name "$name"
    expect 0 "the good name '$name'"
done
bad_names=(  # NAME|the character named (as Daywell quotes it)
    "a/b|'/'" "tab\there|\$'\\011'" "dot.ted|'.'" "emoji😀|'😀'" "semi;colon|';'" "quote'd|\\'"
    "|1 to 40 characters" "$(printf 'a%.0s' {1..41})|has 41"
    "ΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩΩ|has 41" $'line\nfeed|$\'\\012\''
    $'\xff|not UTF-8' $'caf\xc3|not UTF-8' "a\$b|'\$'"
)
cp "$store" "$work/before"
for row in "${bad_names[@]}"; do
    name=${row%|*} named=${row##*|}
    name=${name//\\t/$'\t'}
    for args in "--remember 2020-01-01 --today $today" "--print --today $today" "--forget" "--restart --today $today"; do
        # shellcheck disable=SC2086  # the words of each case are meant to split
        run $args --name "$name"
        expect_error 2 "$named" "the bad name '$name' with $args"
        unchanged "the bad name '$name' with $args"
    done
done
run --print --all --today "$today" --format=json
expect 0 "--print --all"
python3 - "$work/out" "${good_names[@]}" <<'EOF' || fail "--print --all --format=json: the names and their order"
import json, sys
answers = json.load(open(sys.argv[1], encoding="utf-8"))
names = [answer["name"] for answer in answers]
# The unnamed counter first, then by name in code point order.
assert names == [None] + sorted(sys.argv[2:]), names
EOF

# 3. Restarts: refused with exit 2 and nothing changed on or before the
# current streak's first day, after today, or for a counter not remembered.
run --remember 2020-03-01 --today "$today" --name alcohol
cp "$store" "$work/before"
refusals=(  # ARGS|the words of the message
    "--restart 2020-03-01 --name alcohol --today $today|is not after it"
    "--restart 2020-02-01 --name alcohol --today $today|is not after it"
    "--restart 2024-06-16 --name alcohol --today $today|after today"
    "--restart --name nobody --today $today|'nobody' is not remembered"
    "--restart 2024-02-30 --name alcohol --today $today|2024-02-30"
    "--forget --name nobody|'nobody' is not remembered"
    "--history --name nobody --today $today|'nobody' is not remembered"
    "--print --name nobody --today $today|'nobody' is not remembered"
    "--remember 2024-06-16 --name alcohol --today $today|YYYY-MM-DD"
)
for row in "${refusals[@]}"; do
    # shellcheck disable=SC2086  # the words of each case are meant to split
    run ${row%|*}
    expect_error 2 "${row#*|}" "${row%|*}"
    unchanged "${row%|*}"
done
# Three restarts, the last today by default; the streaks as python counts them.
run --restart 2021-01-10 --name alcohol --note "new year's eve, again" --today "$today"
expect 0 "the first restart"
run --restart 2021-01-11 --name alcohol --today "$today"
expect 0 "a restart the day after the last"
run --restart --name alcohol --note $'tabs\tand\nlines \\ kept' --today "$today"
expect 0 "a restart today"
python3 - "$(exported)" "$today" <<'EOF' || fail "the history of three restarts"
import datetime, json, sys
counters = {c["name"]: c for c in json.loads(sys.argv[1])["counters"]}
alcohol = counters["alcohol"]
day = datetime.date.fromisoformat
want = [("2020-03-01", "2021-01-09", "new year's eve, again"), ("2021-01-10", "2021-01-10", None),
        ("2021-01-11", str(day(sys.argv[2]) - datetime.timedelta(days=1)), "tabs\tand\nlines \\ kept")]
got = [(s["start"], s["end"], s["note"]) for s in alcohol["history"]]
assert got == want, got
assert alcohol["start"] == sys.argv[2], alcohol["start"]
# Each streak ends the day before the next begins, the current one included.
starts = [s["start"] for s in alcohol["history"][1:]] + [alcohol["start"]]
for streak, following in zip(alcohol["history"], starts):
    assert day(streak["end"]) + datetime.timedelta(days=1) == day(following), (streak, following)
EOF
# A restart that would begin before it keeps the history as it is: --remember
# cannot move the current streak into the past streaks.
cp "$store" "$work/before"
run --remember 2021-01-12 --today "$today" --name alcohol
expect_error 2 "ended on $(date -u -d "$today - 1 day" +%F)" "--remember into the history"
unchanged "--remember into the history"
# --forget of a named counter: it and its history go, and it says so.
run --forget --name alcohol
expect 0 "--forget --name alcohol"
grep -q "alcohol" "$work/out" && grep -q "3 past streaks" "$work/out" || fail "--forget --name said '$(cat "$work/out")'"
[[ $(exported) != *'"alcohol"'* ]] || fail "--forget --name left the counter"

# 4. A damaged store is refused with the file and the line named, by every
# option that reads the damaged part, and never written over: the counters
# by all of them, the streaks by --history, --export and every change
# (--print reads the counters alone). --print DATE reads no store.
h=$'daywell-store 1\ncounter\t2020-01-01\tb\n'
damaged=(  # WHERE|CONTENT|the words of the message (WHERE: counters or streaks)
    $'counters|daywell-store 1\ncounter\t2020-01-01\nbogus\tx\n|line 3'
    $'counters|daywell-store 1\ncounter\t2020-02-30\n|line 2'
    $'counters|daywell-store 1\ncounter\t2020-01-01\tb\ncounter\t2020-01-01\ta\n|line 3'
    $'counters|daywell-store 1\ncounter\t2020-01-01\tb\ncounter\t2020-01-01\tb\n|line 3'
    $'counters|daywell-store 1\ncounter\t2020-01-01\tb\nper-day\t-3\n|line 3'
    $'counters|daywell-store 1\npast\t2018-01-01\t2018-02-01\n|line 2'
    $'counters|daywell-store 1\nstreaks\n|line 2'
    $'counters|daywell-store 1\ncounter\t2020-01-01\tb\ncounter\t2020-01-01\t\n|line 3'
    $'counters|daywell-store 1\ncounter\t2020-01-01\tb|line 2'
    $'counters|daywell-store 2\ncounter\t2020-01-01\n|version 2'
    $'counters|daywell-store one\n|line 1'
    "streaks|${h}streaks"$'\tb\npast\t2019-01-01\t2018-01-01\n|line 4'
    "streaks|${h}streaks"$'\tb\npast\t2019-01-01\t2020-01-01\n|2020-01-01'
    "streaks|${h}streaks"$'\tb\npast\t2018-01-01\t2018-02-01\tbad \\q escape\n|line 4'
    "streaks|${h}streaks"$'\tb\npast\t2018-01-01\t2018-02-01\tno\ttabs\n|line 4'
    "streaks|${h}streaks"$'\tb\npast\t2018-01-01\t2018-02-01\npast\t2018-02-01\t2018-03-01\n|line 5'
    "streaks|${h}streaks"$'\tb\npast\t2018-01-01\t2018-02-30\n|2018-02-30'
    "streaks|${h}streaks"$'\tc\npast\t2018-01-01\t2018-02-01\n|line 3'
    "streaks|${h}streaks"$'\tb\nstreaks\tb\npast\t2018-01-01\t2018-02-01\n|line 3'
    "streaks|${h}streaks"$'\tb\npast\t2018-01-01\t2018-02-01\ncounter\t2021-01-01\tc\n|line 5'
    "counters|${h}streaks"$'\tb\npast\t2018-01-01\t2018-02-01\npast\t2018-03-0|line 5'
)
# A document to import, which only a store that reads could take.
printf '{"format": "daywell-export", "version": 1, "counters": [{"name": "new", "start": "2020-01-01", "per_day": null, "history": []}]}' >"$work/new.json"
for row in "${damaged[@]}"; do
    where=${row%%|*} content=${row#*|}
    content=${content%|*} named=${row##*|}
    printf '%s' "$content" >"$store"
    cp "$store" "$work/before"
    refusing=("--remember 2020-01-01 --today $today --name new" "--history --name b --today $today"
        "--restart --name b --today $today" "--export" "--forget" "--forget --name b"
        "--import $work/new.json")
    if [[ $where == counters ]]; then
        refusing+=("--print --today $today" "--print --all --today $today" "--show --line")
    else
        run --print --name b --today "$today" --format=days
        [[ $status -eq 0 && $(cat "$work/out") == 1628 ]] ||
            fail "--print --name beside damaged streaks ('$content'): $(cat "$work/err")"
    fi
    for args in "${refusing[@]}"; do
        # shellcheck disable=SC2086  # the words of each case are meant to split
        run $args
        expect_error 1 "$named" "a damaged store ('$content'), $args"
        grep -qF "'$store'" "$work/err" || fail "a damaged store, $args: the file is not named: $(cat "$work/err")"
        unchanged "a damaged store, $args"
    done
    run --print 2020-01-01 --today "$today" --format=days
    [[ $status -eq 0 && $(cat "$work/out") == 1628 ]] || fail "--print DATE beside a damaged store: $(cat "$work/err")"
done
rm -f "$store"

# The counters alone are read up to the first streaks line: wherever that line
# falls against the reads of the file, every counter is read, and the
# streaks after it still are by --history.
for shift in $(seq 0 69); do
    python3 - "$store" "$shift" <<'EOF'
import sys
path, shift = sys.argv[1], int(sys.argv[2])
names = [f"{n:04d}" + "x" * 26 for n in range(327)]
# The first two names take up the shift: the streaks line starts at byte 16,340 + shift.
names[0] = "0000" + "x" * (1 + min(shift, 35))
names[1] = "0001" + "x" * (1 + max(shift - 35, 0))
lines = ["daywell-store 1"] + [f"counter\t2020-01-01\t{name}" for name in names]
lines += [f"streaks\t{names[-1]}", "past\t2018-01-01\t2018-02-01\tbefore"]
with open(path, "w", encoding="utf-8") as store:
    store.write("\n".join(lines) + "\n")
EOF
    run --print --all --today "$today" --format=days
    expect 0 "--print --all, the streaks line at byte $(grep -bo $'^streaks' "$store" | cut -d: -f1)"
    [[ $(grep -c $'\t1628$' "$work/out") -eq 327 ]] || fail "--print --all, shift $shift: $(wc -l <"$work/out") counters"
    run --history --name "0326$(printf 'x%.0s' {1..26})" --today "$today" --format=json
    expect 0 "--history beside a store of many counters, shift $shift"
    python3 -c 'import json, sys; assert json.load(sys.stdin)["streaks"][0]["note"] == "before"' <"$work/out" ||
        fail "--history, shift $shift: $(cat "$work/out")"
done
rm -f "$store"

# 5. Export, import, export: byte for byte the same; the same import twice
# changes nothing; a second store merged with a first only gains.
cat >"$work/import.json" <<'EOF'
{"format": "daywell-export", "version": 1, "counters": [
 {"name": "zeta", "start": "2023-05-01", "per_day": null,
  "history": [{"start": "2020-01-01", "end": "2020-12-31", "note": "ü \"quoted\" \\ back\tslash"},
              {"start": "2021-02-01", "end": "2023-04-30", "note": null}]},
 {"name": null, "start": "2010-10-10", "per_day": null, "history": []},
 {"name": "Ärger", "start": "2022-02-22", "per_day": null,
  "history": [{"start": "2022-01-01", "end": "2022-01-01", "note": ""}]}]}
EOF
run --import "$work/import.json"
expect 0 "--import into nothing"
grep -q "3 counters" "$work/out" || fail "--import said '$(cat "$work/out")'"
run --export
cp "$work/out" "$work/first.json"
python3 - "$work/first.json" "$work/import.json" <<'EOF' || fail "the export of an imported document"
import json, sys
first, given = (json.load(open(p, encoding="utf-8")) for p in sys.argv[1:])
key = lambda c: (c["name"] is not None, c["name"] or "")
assert first["counters"] == sorted(given["counters"], key=key), first["counters"]
EOF
rm -rf "$XDG_CONFIG_HOME"
run --import - <"$work/first.json"
expect 0 "--import - of the export"
run --export "$work/second.json"
expect 0 "--export FILE"
cmp "$work/first.json" "$work/second.json" || fail "export, import, export: the two exports differ"
# A new export file is the user's alone; one already there keeps its mode.
[[ $(stat -c %a "$work/second.json") == 600 ]] || fail "a new export file has mode $(stat -c %a "$work/second.json")"
touch "$work/shared.json" && chmod 640 "$work/shared.json"
run --export "$work/shared.json"
[[ $status -eq 0 && $(stat -c %a "$work/shared.json") == 640 ]] && cmp -s "$work/shared.json" "$work/first.json" ||
    fail "an export over a file: status $status, mode $(stat -c %a "$work/shared.json")"
run --export "$work/no/such/folder.json"
expect 1 "an export into a missing folder"
[[ ! -e $work/no ]] || fail "an export into a missing folder made something"
# An export never takes the place of the store it is made of, by any name.
cp "$store" "$work/before"
ln -sf "$store" "$work/store-link"
for target in "$store" "$work/store-link" "$(dirname "$store")/../daywell/sobriety-date"; do
    run --export "$target"
    expect_error 2 "give another FILE" "--export to the store itself, as '$target'"
    unchanged "--export to the store itself, as '$target'"
    run --print --all --output "$target"
    expect_error 2 "give another FILE" "--print --output to the store itself, as '$target'"
    unchanged "--print --output to the store itself, as '$target'"
done
cp "$store" "$work/before"
run --import "$work/first.json"
expect 0 "the same import again"
grep -q "Nothing new" "$work/out" || fail "the same import again said '$(cat "$work/out")'"
unchanged "the same import again"
# Merging: a store that restarted zeta since, and one that has a counter more.
cat >"$work/later.json" <<'EOF'
{"format": "daywell-export", "version": 1, "counters": [
 {"name": "zeta", "start": "2024-01-01", "per_day": null,
  "history": [{"start": "2020-01-01", "end": "2020-12-31", "note": "a note of its own"},
              {"start": "2023-05-01", "end": "2023-12-31", "note": "later"}]},
 {"name": "new one", "start": "2024-03-03", "per_day": null, "history": []}]}
EOF
run --import "$work/later.json"
expect 0 "--import of a later history"
python3 - "$(exported)" <<'EOF' || fail "the merge of a later history"
import json, sys
counters = {c["name"]: c for c in json.loads(sys.argv[1])["counters"]}
zeta = counters["zeta"]
assert zeta["start"] == "2024-01-01", zeta
# Kept streaks keep their notes; the restart since is added; nothing else moves.
assert [(s["start"], s["end"], s["note"]) for s in zeta["history"]] == [
    ("2020-01-01", "2020-12-31", "ü \"quoted\" \\ back\tslash"), ("2021-02-01", "2023-04-30", None),
    ("2023-05-01", "2023-12-31", "later")], zeta["history"]
assert counters["new one"]["start"] == "2024-03-03" and set(counters) == {None, "zeta", "Ärger", "new one"}
EOF
# The earlier store's document imported into the later one adds nothing.
cp "$store" "$work/before"
run --import "$work/first.json"
expect 0 "an earlier export into a later store"
unchanged "an earlier export into a later store"

# Damaged and foreign documents: refused whole, the first fault named, the
# store as it was.
bad_imports=(  # DOCUMENT|the words of the message
    '|byte 1'
    '{"format": "daywell-export", "version": 1, "counters": [|byte '
    '[1, 2]|not a Daywell export'
    '{"format": "daywell-export", "version": 1e999, "counters": []}|a number too large'
    '{"format": "other", "version": 1, "counters": []}|/format'
    '{"format": "daywell-export", "version": 2, "counters": []}|/version: version 2'
    '{"format": "daywell-export", "version": "1", "counters": []}|/version'
    '{"format": "daywell-export", "version": 1}|/counters: missing'
    '{"format": "daywell-export", "version": 1, "counters": {}}|/counters: not an array'
    '{"format": "daywell-export", "version": 1, "counters": [], "extra": 1}|/extra'
    '{"format": "daywell-export", "version": 1, "counters": [{"name": "ok", "start": "2020-01-01", "per_day": null, "history": []}, {"name": "a/b", "start": "2020-01-01", "per_day": null, "history": []}]}|/counters/1/name'
    '{"format": "daywell-export", "version": 1, "counters": [{"name": "ok", "start": "2020-02-30", "per_day": null, "history": []}]}|/counters/0/start'
    '{"format": "daywell-export", "version": 1, "counters": [{"name": "ok", "start": "2020-01-01", "history": []}]}|/counters/0/per_day: missing'
    '{"format": "daywell-export", "version": 1, "counters": [{"name": "ok", "start": "2020-01-01", "per_day": null, "history": [{"start": "2018-01-01", "end": "2018-01-02", "note": null}, {"start": "2018-01-02", "end": "2018-01-03", "note": null}]}]}|/counters/0/history/1/start'
    '{"format": "daywell-export", "version": 1, "counters": [{"name": "ok", "start": "2020-01-01", "per_day": null, "history": [{"start": "2018-01-05", "end": "2018-01-02", "note": null}]}]}|/counters/0/history/0/end'
    '{"format": "daywell-export", "version": 1, "counters": [{"name": "ok", "start": "2020-01-01", "per_day": null, "history": [{"start": "2018-01-01", "end": "2020-01-01", "note": null}]}]}|/counters/0/start'
    '{"format": "daywell-export", "version": 1, "counters": [{"name": "ok", "start": "2020-01-01", "per_day": null, "history": [{"start": "2018-01-01", "end": "2018-01-01", "note": 5}]}]}|/counters/0/history/0/note'
    '{"format": "daywell-export", "version": 1, "counters": [{"name": "ok", "start": "2020-01-01", "per_day": null, "history": []}, {"name": "ok", "start": "2020-01-01", "per_day": null, "history": []}]}|/counters/1/name'
    '{"format": "daywell-export", "version": 1, "counters": [{"name": "ok", "start": "2020-01-01", "per_day": {"amount": "-1", "unit": ""}, "history": []}]}|/counters/0/per_day'
    '{"format": "daywell-export", "version": 1, "counters": [{"name": "zeta", "start": "2024-02-01", "per_day": null, "history": []}]}|/counters/0: the counter'"'"'zeta'"'"''
    '{"format": "daywell-export", "version": 1, "counters": [{"name": "zeta", "start": "2024-01-01", "per_day": null, "history": [{"start": "2020-06-01", "end": "2020-06-02", "note": null}]}]}|/counters/0'
)
cp "$store" "$work/before"
for row in "${bad_imports[@]}"; do
    printf '%s' "${row%|*}" >"$work/bad.json"
    run --import "$work/bad.json"
    named=${row##*|}
    named=${named/counter\'zeta\'/counter \'zeta\'}
    expect_error 2 "$named" "the import of '${row%|*}'"
    unchanged "the import of '${row%|*}'"
done
run --import "$work/missing.json"
expect_error 1 "No such file or directory" "--import of a missing file"
unchanged "--import of a missing file"

# 6. What sobriety saves: --per-day kept with the counter through restarts,
# the total as python's decimal works it out; bad amounts refused, nothing
# changed. --history and --print --all as python's json, datetime and
# icalendar read them.
rm -rf "$XDG_CONFIG_HOME"
run --remember 2023-01-01 --today "$today" --name smoking --per-day "12.50 EUR"
expect 0 "--per-day 12.50 EUR"
run --remember 2022-06-01 --today "$today" --per-day 0.07
expect 0 "--per-day 0.07 for the unnamed counter"
cp "$store" "$work/before"
bad_amounts=("-1" "12,50" "1e3" "12.5.0" "" "1234567890123" "0.1234567" "12 E U R" "12 EUR5" "NaN" "+3"
    $'12\tEUR' $'12 \033')
for amount in "${bad_amounts[@]}"; do
    run --remember 2023-01-01 --today "$today" --name smoking --per-day "$amount"
    expect_error 2 "'--per-day'" "the bad amount '$amount'"
    unchanged "the bad amount '$amount'"
done
run --restart 2024-01-01 --name smoking --today "$today"
expect 0 "a restart of a counter with an amount"
run --remember 2024-01-01 --today "$today" --name smoking
expect 0 "--remember without --per-day"
for at in 2024-01-01 2024-06-15 2099-12-31; do
    run --print --name smoking --today "$at" --format=json
    expect 0 "--print --name smoking --today $at"
    python3 - "$work/out" "$at" <<'EOF' || fail "what smoking saved by $at"
import datetime, decimal, json, sys
answer = json.load(open(sys.argv[1], encoding="utf-8"))
days = (datetime.date.fromisoformat(sys.argv[2]) - datetime.date(2024, 1, 1)).days + 1
assert answer["total_days"] == days, answer["total_days"]
want = decimal.Decimal("12.50") * days
assert answer["saved"] == {"per_day": "12.50", "unit": "EUR", "total": str(want)}, answer["saved"]
EOF
done
run --print --today "$today" --format=json
python3 - "$work/out" <<'EOF' || fail "what the unnamed counter saved"
import datetime, decimal, json, sys
answer = json.load(open(sys.argv[1], encoding="utf-8"))
days = (datetime.date(2024, 6, 15) - datetime.date(2022, 6, 1)).days + 1
assert answer["saved"] == {"per_day": "0.07", "unit": "", "total": str(decimal.Decimal("0.07") * days)}, answer
EOF
run --history --name smoking --today "$today" --format=json
expect 0 "--history --format=json"
python3 - "$work/out" <<'EOF' || fail "--history --format=json"
import datetime, json, sys
history = json.load(open(sys.argv[1], encoding="utf-8"))
day = datetime.date.fromisoformat
length = lambda a, b: (day(b) - day(a)).days + 1
assert history["name"] == "smoking"
assert history["streaks"] == [{"start": "2023-01-01", "end": "2023-12-31", "days": 365, "note": None}], history
assert history["current"] == {"start": "2024-01-01", "days": length("2024-01-01", "2024-06-15")}, history
assert history["longest"] == {"start": "2023-01-01", "end": "2023-12-31", "days": 365}, history
EOF
run --history --today "$today" --format=days
expect_error 2 "text, line or json" "--history --format=days"
run --print --all --today "$today" --format=ics
expect 0 "--print --all --format=ics"
/usr/bin/python3 - "$work/out" <<'EOF' || fail "--print --all --format=ics as Debian's python3-icalendar reads it"
import sys
import icalendar
calendar = icalendar.Calendar.from_ical(open(sys.argv[1], "rb").read())
summaries = [str(event["SUMMARY"]) for event in calendar.walk("VEVENT")]
uids = [str(event["UID"]) for event in calendar.walk("VEVENT")]
assert len(uids) == len(set(uids)), "UIDs repeat"
named = [s for s in summaries if "smoking" in s]
assert named and len(named) < len(summaries), summaries
EOF
run --print --all --today "$today" --format=png --output "$work/all.png"
expect_error 2 "no picture" "--print --all --format=png"
[[ ! -e $work/all.png ]] || fail "--print --all --format=png wrote a file"

# 7. The options there were before the counters keep their abbreviations: one
# that named an earlier option alone still names it, though a newer one begins
# the same way; an option's argument is never taken for one.
rm -rf "$XDG_CONFIG_HOME"
abbreviations=(  # ARGS|the output
    "--p 1991-03-20 --today 1998-06-15 --format=days|2645"
    "--pr=1991-03-20 --to=1998-06-15 --form days|2645"
    "--r 1991-03-20 --to 1998-06-15|"
    "--p --to 1998-06-15 --format=line|7 years, 2 months, 27 days (2,645 days); next: 8 years on 03-19-1999, in 277 days"
    "--restart 1998-01-01 --note --p --to 1998-06-15|"
    "--history --format=json --to 1998-06-15|\"note\": \"--p\""
)
for row in "${abbreviations[@]}"; do
    # shellcheck disable=SC2086  # the words of each case are meant to split
    run ${row%|*}
    expect 0 "${row%|*}"
    if [[ -z ${row#*|} ]]; then
        [[ ! -s $work/out ]] || fail "${row%|*}: wrote '$(cat "$work/out")'"
    else
        grep -qF -- "${row#*|}" "$work/out" || fail "${row%|*}: wrote '$(cat "$work/out")', want '${row#*|}'"
    fi
done
run --h
expect 0 "--h"
grep -q "^Usage: daywell" "$work/out" || fail "--h is no longer --help"
run --note x
expect_error 2 "--note goes with --restart" "--note alone"
run --restart --note $'\xff' --today 1998-06-15
expect_error 2 "not UTF-8" "a note that is not UTF-8"

# 8. The README's session with two counters and a restart, run as it reads on
# its day: each command's output is the one the README shows.
source_dir=${DAYWELL_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
python3 - "$source_dir/README.md" "$work/session" <<'EOF' || fail "the README's session cannot be found"
import re, sys
readme = open(sys.argv[1], encoding="utf-8").read()
day = re.search(r"A session on (\d\d)-(\d\d)-(\d{4}):\n\n```console\n(.*?)```", readme, re.S)
assert day, "no session"
month, date, year, block = day.groups()
# Each command, its line of words for bash, then the lines it prints.
with open(sys.argv[2], "w", encoding="utf-8") as out:
    out.write(f"{year}-{month}-{date}\n")
    for command in re.split(r"^\$ ", block, flags=re.M)[1:]:
        line, _, shown = command.partition("\n")
        out.write(line + "\n" + shown.replace("\n", "\\n") + "\n")
EOF
session_day=$(head -n1 "$work/session")
rm -rf "$XDG_CONFIG_HOME"
cd "$work"  # where the session's files go
while IFS= read -r line && IFS= read -r shown; do
    words=()
    eval "words=($line)"
    [[ ${words[0]} == daywell ]] || fail "the README's session runs '$line'"
    today=(--today "$session_day")
    [[ ${words[1]} == --export ]] && today=()
    set +e
    got=$("${unprivileged[@]}" "$DAYWELL" "${words[@]:1}" "${today[@]}" 2>&1)
    status=$?
    set -e
    [[ $status -eq 0 ]] || fail "the README's '$line': status $status: $got"
    [[ $got == "$(printf '%b' "$shown")" ]] ||
        fail "the README's '$line' prints '$got', the README shows '$(printf '%b' "$shown")'"
done < <(tail -n +2 "$work/session")
python3 -c 'import json, sys; assert len(json.load(sys.stdin)["counters"]) == 2' <backup.json ||
    fail "the README's session: the export holds no two counters"
cd - >/dev/null

finish

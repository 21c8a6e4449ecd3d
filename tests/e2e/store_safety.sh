#!/usr/bin/env bash
# The store under pressure: 40 Daywells at once each adding a counter, 30 at
# once restarting the same counter (every restart that said it was made is in
# the history), and real SIGKILLs at random moments of a restart of a large
# store, which is read after each kill and is either the old store or the new
# one. A lock held elsewhere holds back a change, never --print DATE. A store
# that another program shortens and writes again in place meanwhile is refused
# or read, and never ends Daywell by a signal.
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
export TZ=UTC

source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
work_folder

export XDG_CONFIG_HOME=$work/xdg
store=$XDG_CONFIG_HOME/daywell/sobriety-date
today=2024-06-15
daywell() { "${unprivileged[@]}" "$DAYWELL" "$@"; }

# 1. Forty at once, each adding its own counter: all forty are kept.
pids=()
for n in $(seq 1 40); do
    daywell --remember "2020-01-$(printf '%02d' $((n % 28 + 1)))" --today "$today" --name "counter $n" \
        2>"$work/add.$n.err" &
    pids+=($!)
done
for n in "${!pids[@]}"; do
    wait "${pids[$n]}" || fail "adding counter $((n + 1)): $(cat "$work/add.$((n + 1)).err")"
done
daywell --export >"$work/added.json" || fail "the store after forty at once cannot be read"
python3 - "$work/added.json" <<'EOF' || fail "forty at once: counters lost"
import json, sys
names = {c["name"] for c in json.load(open(sys.argv[1], encoding="utf-8"))["counters"]}
missing = {f"counter {n}" for n in range(1, 41)} - names
assert not missing, f"missing {sorted(missing)}"
EOF

# 2. Thirty at once restarting one counter, each on its own day: a restart
# is refused when a later one came first, and every one that was made is in
# the history, none lost to another's write; ten reading it meanwhile each
# find a whole history.
daywell --remember 2020-01-01 --today "$today" --name shared
pids=()
for n in $(seq 1 30); do
    daywell --restart "2020-03-$(printf '%02d' "$n")" --name shared --note "restart $n" --today "$today" \
        2>"$work/restart.$n.err" &
    pids+=($!)
done
# Meanwhile readers, each of whom finds the whole history of one moment.
readers=()
for n in $(seq 1 10); do
    daywell --history --name shared --today "$today" --format=json >"$work/read.$n.json" 2>"$work/read.$n.err" &
    readers+=($!)
done
made=()
for n in "${!pids[@]}"; do
    set +e
    wait "${pids[$n]}"
    status=$?
    set -e
    case $status in
        0) made+=("restart $((n + 1))") ;;
        2) grep -q "is not after it" "$work/restart.$((n + 1)).err" ||
            fail "restart $((n + 1)) refused: $(cat "$work/restart.$((n + 1)).err")" ;;
        *) fail "restart $((n + 1)): status $status: $(cat "$work/restart.$((n + 1)).err")" ;;
    esac
done
for n in "${!readers[@]}"; do
    wait "${readers[$n]}" || fail "reading beside the restarts: $(cat "$work/read.$((n + 1)).err")"
    python3 - "$work/read.$((n + 1)).json" <<'EOF' || fail "a reading beside the restarts"
import datetime, json, sys
history = json.load(open(sys.argv[1], encoding="utf-8"))
day = datetime.date.fromisoformat
starts = [s["start"] for s in history["streaks"][1:]] + [history["current"]["start"]]
for streak, following in zip(history["streaks"], starts):
    assert day(streak["end"]) + datetime.timedelta(days=1) == day(following), (streak, following)
EOF
done
daywell --export >"$work/restarted.json"
python3 - "$work/restarted.json" "${made[@]}" <<'EOF' || fail "thirty restarts at once"
import datetime, json, sys
shared = next(c for c in json.load(open(sys.argv[1], encoding="utf-8"))["counters"] if c["name"] == "shared")
notes = sorted(s["note"] for s in shared["history"])
assert notes == sorted(sys.argv[2:]), f"history {notes}, made {sorted(sys.argv[2:])}"
day = datetime.date.fromisoformat
starts = [s["start"] for s in shared["history"][1:]] + [shared["start"]]
for streak, following in zip(shared["history"], starts):
    assert day(streak["end"]) + datetime.timedelta(days=1) == day(following), (streak, following)
EOF

# 3. A lock held by another process holds back a change until it goes, and
# never --print DATE, which reads no store.
flock "$XDG_CONFIG_HOME/daywell" sleep 3 &
holder=$!
sleep 0.5
started=$SECONDS
[[ $(daywell --print 2020-01-01 --today "$today" --format=days) == 1628 ]] || fail "--print DATE beside a held lock"
((SECONDS - started < 2)) || fail "--print DATE waited for the lock"
daywell --remember 2021-01-01 --today "$today" --name waited
kill -0 "$holder" 2>/dev/null && fail "a change went ahead while the lock was held"
wait "$holder" || true

# 4. SIGKILL at random moments of a restart of a large store (20 counters of
# 1,000 past streaks): after each, the store reads, and is the old one or the
# new one, byte for byte.
rm -rf "$XDG_CONFIG_HOME"
python3 - "$work/large.json" <<'EOF'
import datetime, json, sys
counters = []
for n in range(20):
    first = datetime.date(1950, 1, 1)
    history = []
    for k in range(1000):
        start = first + datetime.timedelta(days=10 * k)
        history.append({"start": start.isoformat(), "end": (start + datetime.timedelta(days=8)).isoformat(),
                        "note": f"restart {k} of counter {n}" if k % 3 else None})
    counters.append({"name": f"habit {n:02d}", "start": "1980-01-01", "per_day": None, "history": history})
json.dump({"format": "daywell-export", "version": 1, "counters": counters}, open(sys.argv[1], "w"))
EOF
daywell --import "$work/large.json" >/dev/null || fail "the large store cannot be imported"
old=0 new=0
for attempt in $(seq 1 40); do
    restart=$(date -u -d "1980-01-01 + $attempt days" +%F)
    cp "$store" "$work/before"
    # The store the restart makes, worked out in a copy of the folder.
    rm -rf "$work/copy" && mkdir -p -m 700 "$work/copy/daywell" && cp -p "$store" "$work/copy/daywell/"
    XDG_CONFIG_HOME=$work/copy daywell --restart "$restart" --name "habit 07" --today "$today" ||
        fail "the restart on $restart in the copy"
    # Started directly, so that the process killed is Daywell itself.
    "${unprivileged[@]}" "$DAYWELL" --restart "$restart" --name "habit 07" --today "$today" 2>/dev/null &
    victim=$!
    sleep "0.00$((RANDOM % 10))$((RANDOM % 10))"
    kill -9 "$victim" 2>/dev/null || true
    wait "$victim" 2>/dev/null || true
    if cmp -s "$store" "$work/before"; then
        old=$((old + 1))
        # Kept as it was: do the restart, so that the next one follows it.
        daywell --restart "$restart" --name "habit 07" --today "$today" || fail "the restart after a kill"
    elif cmp -s "$store" "$work/copy/daywell/sobriety-date"; then
        new=$((new + 1))
    else
        fail "attempt $attempt: the store is neither the old one nor the new one"
        break
    fi
    daywell --export >/dev/null || fail "attempt $attempt: the store cannot be read after the kill"
done
echo "store_safety: of 40 kills, $old left the old store and $new the new one" >&2
# A kill may leave its temporary file; the next change, under the lock, takes
# every one away.
daywell --remember 2020-01-01 --today "$today" --name "after the kills" || fail "a change after the kills"
left=$(find "$(dirname "$store")" \( -name '.sobriety-date.*' -o -name '.daywell-*' \) | wc -l)
[[ $left -eq 0 ]] || fail "$left temporary files of killed changes left after the next change"
daywell --history --name "habit 07" --today "$today" --format=json >"$work/history.json" ||
    fail "the history after the kills"
python3 - "$work/history.json" <<'EOF' || fail "the history after the kills"
import json, sys
history = json.load(open(sys.argv[1], encoding="utf-8"))
assert len(history["streaks"]) == 1040, len(history["streaks"])
EOF

# 5. Another program shortens the large store and writes it again in place,
# over and over, while Daywell reads it: each reading answers (0) or refuses
# the file (1, with a message), and none ends by a signal.
daywell --export >"$work/whole.json" || fail "the store before the rewrites"
python3 - "$store" 3 <<'EOF' &
import sys, time
path, seconds = sys.argv[1], float(sys.argv[2])
data = open(path, "rb").read()
end = time.monotonic() + seconds
with open(path, "r+b") as store:
    while time.monotonic() < end:
        store.truncate(0)
        time.sleep(0.0005)
        store.seek(0)
        store.write(data)
        store.flush()
        time.sleep(0.0005)
EOF
writer=$!
readings=(
    "--history|habit 07"
    "--print --all --format=days|"
)
count=0
while kill -0 "$writer" 2>/dev/null; do
    for row in "${readings[@]}"; do
        read -r -a reading <<<"${row%|*}"
        [[ -z ${row#*|} ]] || reading+=(--name "${row#*|}")
        set +e
        "${unprivileged[@]}" "$DAYWELL" "${reading[@]}" --today "$today" >/dev/null 2>"$work/shortened.err"
        status=$?
        set -e
        count=$((count + 1))
        case $status in
            0) ;;
            1) grep -q "^daywell: .*sobriety-date" "$work/shortened.err" ||
                fail "${reading[*]} beside the rewrites: $(cat "$work/shortened.err")" ;;
            *) fail "${reading[*]} beside the rewrites ended with status $status" ;;
        esac
    done
done
wait "$writer" || fail "the program that rewrites the store"
daywell --export | cmp -s - "$work/whole.json" || fail "the store after the rewrites"
echo "store_safety: $count readings beside a store rewritten in place" >&2

finish

#!/usr/bin/env bash
# How `daywell --line` ends, as a shell sees it: at the end of its input
# (status 1 and a line that says what was still to be given, unless the input
# ends on the results screen: 0), by a terminating signal while it
# waits (128 + N), when its output cannot be written (a message, status 1, never
# killed by SIGPIPE); --line beside --terminal or --window is a usage error;
# and where no screen can be shown, the error report ends with a line that
# names --line. Today is fixed with faketime; daywell runs without the
# privilege to set the machine's clock.
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
export TZ=UTC LC_ALL=C.UTF-8

work=$(mktemp -d)
holder=""
trap '[[ -n $holder ]] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
find_libfaketime libfaketime.so.1
# Started in the background by a shell without job control, which would have
# it ignore SIGINT and SIGQUIT; the test sends them, so their defaults are back.
daywell=(env --default-signal=INT,QUIT LD_PRELOAD="$libfaketime" FAKETIME="@1998-06-15 12:00:00" "${unprivileged[@]}" "$DAYWELL")

# run ARGS...: daywell with its input from /dev/null; the outputs in $work/out
# and $work/err, the exit status in $status.
status=0
run() {
    set +e
    "${daywell[@]}" "$@" </dev/null >"$work/out" 2>"$work/err"
    status=$?
    set -e
}

title=$'Welcome to the Daywell!\nToday is:\n06-15-1998\nIs this correct [y/n]?\nOne day at a time.  © 2026 the Daywell team.'

# The end of the input: on the results screen as any key there, before it
# an interrupted run that a script can tell from a finished one.
confirm="daywell: the input ended before today's date was confirmed"
correct="daywell: the input ended before today's date was given"
sobriety="daywell: the input ended before the sobriety date was given"
endings=(
    "|1|$confirm"
    "n|1|$correct"
    "n06-1|1|$correct"
    "n06-16-1998|1|$confirm"
    "y|1|$sobriety"
    "y03-2|1|$sobriety"
    "y06-16-1998|1|$confirm"
    "y03-20-1991|0|"
    "y03-20-1991x|0|"
    "y03-20-1991 |1|$confirm"
)
for ending in "${endings[@]}"; do
    IFS='|' read -r typed want said <<<"$ending"
    set +e
    printf '%s' "$typed" | "${daywell[@]}" --line >"$work/out" 2>"$work/err"
    status=$?
    set -e
    ((status == want)) || fail "input '$typed' at its end: status $status, expected $want"
    [[ $(cat "$work/err") == "$said" ]] || fail "input '$typed' at its end: standard error '$(cat "$work/err")'"
done

run --line
[[ $(cat "$work/out") == "$title" ]] || fail "input at its end: wrote '$(cat "$work/out")'"

# A closed standard descriptor is /dev/null, read only: a closed input is the
# end of input (the program never reads its own pipes in its place), a write
# to a closed output fails, with status 1 (its message lost when standard
# error is closed too). The timeout only stops a hang from stopping the suite.
# Without faketime, whose library would open its own file on the closed input
# before daywell starts: the title shows the machine's date (the run made
# again should the day turn during it).
# redirections | status | standard error
closed_cases=(
    "<&-|1|$confirm"
    "2>&- <&-|1|"
    "<&- >&- 2>&-|1|"
    "</dev/null >&-|1|daywell: cannot write to standard output: Bad file descriptor"
)
plain=(env --default-signal=INT,QUIT "${unprivileged[@]}" "$DAYWELL")
for case in "${closed_cases[@]}"; do
    IFS='|' read -r closed want_status want_err <<<"$case"
    set +e
    for _ in 1 2; do
        day=$(date +%m-%d-%Y)
        eval "timeout 60 \"\${plain[@]}\" --line >\"\$work/out\" 2>\"\$work/err\" $closed"
        status=$?
        [[ $(date +%m-%d-%Y) == "$day" ]] && break
    done
    set -e
    ((status == want_status)) || fail "--line $closed: status $status, expected $want_status"
    if [[ $closed != *">&-"* ]]; then
        [[ $(cat "$work/out") == "${title//06-15-1998/$day}" ]] ||
            fail "--line $closed: wrote '$(cat "$work/out")'"
    fi
    [[ $(cat "$work/err") == "$want_err" ]] || fail "--line $closed: standard error: $(cat "$work/err")"
done

# A terminating signal while it waits for a key: the orderly end, 128 + N;
# a SIGPIPE sent from outside too, unlike one its own write raises (below).
mkfifo "$work/keys"
for signal in TERM INT PIPE; do
    sleep 60 >"$work/keys" &
    holder=$!
    # Emptied here, so that the wait below never sees the last round's title.
    : >"$work/out"
    "${daywell[@]}" --line <"$work/keys" >"$work/out" 2>"$work/err" &
    pid=$!
    for _ in $(seq 200); do
        [[ $(cat "$work/out") == "$title" ]] && break
        sleep 0.05
    done
    kill -"$signal" "$pid"
    set +e
    wait "$pid"
    status=$?
    set -e
    kill "$holder" 2>/dev/null || true
    wait "$holder" 2>/dev/null || true
    holder=""
    want=$((128 + $(kill -l "$signal")))
    ((status == want)) || fail "SIG$signal while waiting: status $status, expected $want"
    [[ $(cat "$work/out") == "$title" ]] || fail "SIG$signal: wrote '$(cat "$work/out")'"
done

# Its output goes nowhere: a pipe whose reader has gone.
set +e
python3 - "${daywell[@]}" --line <<'EOF_PY' 2>"$work/err"
import os, subprocess, sys
read_end, write_end = os.pipe()
os.close(read_end)
sys.exit(subprocess.call(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=write_end))
EOF_PY
status=$?
set -e
((status == 1)) || fail "no reader: status $status, expected 1"
[[ $(cat "$work/err") == "daywell: cannot write to standard output: Broken pipe" ]] ||
    fail "no reader: standard error '$(cat "$work/err")'"

# One front end at a time.
for other in --terminal --window; do
    for pair in "--line $other" "$other --line"; do
        # shellcheck disable=SC2086
        run $pair
        ((status == 2)) || fail "$pair: status $status, expected 2"
        read -r first second <<<"$pair"
        grep -qF -- "$first and $second exclude each other" "$work/err" ||
            fail "$pair: standard error '$(cat "$work/err")'"
        [[ ! -s $work/out ]] || fail "$pair: something was written to standard output"
    done
done

# No screen can be shown: the report, the reasons, and one line naming --line.
hint="daywell: --line shows Daywell as plain lines on any input and output"
for args in --terminal ""; do
    set +e
    # shellcheck disable=SC2086
    env -u DISPLAY -u WAYLAND_DISPLAY "${daywell[@]}" $args </dev/null >"$work/out" 2>"$work/err"
    status=$?
    set -e
    ((status == 1)) || fail "'$args' without a screen: status $status, expected 1"
    [[ $(head -n 1 "$work/err") == "Error 5 at pgm-ctr: 1" ]] ||
        fail "'$args' without a screen: standard error begins '$(head -n 1 "$work/err")'"
    [[ $(tail -n 1 "$work/err") == "$hint" ]] ||
        fail "'$args' without a screen: standard error ends '$(tail -n 1 "$work/err")'"
    (($(grep -c -- "--line" "$work/err") == 1)) || fail "'$args': --line named more than once"
done
finish

#!/usr/bin/env bash
# `daywell --show`: the screens opened straight at the results screen, for the
# date given or a counter's remembered one; SPACE there brings the title
# screen, any other key ends the run. In the terminal (tmux) and with --line.
source "$(dirname "$0")/terminal_harness.bash"

export XDG_CONFIG_HOME=$work/xdg
"${unprivileged[@]}" "$DAYWELL" --remember 1991-03-20 --today 1998-06-15 --name "red wine" ||
    fail "cannot remember the counter"

# The date given: the results screen first, then SPACE, the title screen.
start_daywell --show 03-20-1991
wait_for "CONGRATULATIONS!"
wait_for "7 years, 2 months, and 27 days"
named_key Space
wait_for_row 13 40 $'\u2588'
expect_title_screen "$fixed_today" $'\u2588'
# From there the run goes on as always.
keys y 03-20-1998
wait_for "0 years, 2 months, and 27 days"
named_key Enter
wait_for_exit
expect_status 0
expect_terminal_restored

# A counter's remembered date; any other key than SPACE ends the run.
start_daywell --env "XDG_CONFIG_HOME=$XDG_CONFIG_HOME" --show --name "red wine"
wait_for "7 years, 2 months, and 27 days"
keys q
wait_for_exit
expect_status 0
expect_terminal_restored
[[ $(bells) == 0 ]] || fail "--show rang $(bells) bells"

# The same with --line: the results first, the title screen after SPACE, and
# the input's end there, before the next results (status 1, said); or the end
# at another key on the results.
line() {  # KEYS ARGS...: the lines --line writes for those keys
    local input=$1
    shift
    printf '%s' "$input" | env LD_PRELOAD="$libfaketime" FAKETIME="@$fixed_time" FAKETIME_DONT_FAKE_MONOTONIC=1 \
        "${unprivileged[@]}" "$DAYWELL" --line "$@" 2>"$work/line.err"
}
status=0
line " " --show 1991-03-20 >"$work/space.txt" || status=$?
[[ $status == 1 && $(cat "$work/line.err") == "daywell: the input ended before today's date was confirmed" ]] ||
    fail "--line --show with SPACE: status $status, $(cat "$work/line.err")"
head -n 3 "$work/space.txt" | grep -q "CONGRATULATIONS!" || fail "--line --show does not open at the results"
grep -q "7 years, 2 months, and 27 days" "$work/space.txt" || fail "--line --show: not the date's results"
awk '/CONGRATULATIONS!/ { results = NR } /Is this correct \[y\/n\]\?/ && results { found = 1 } END { exit !found }' \
    "$work/space.txt" || fail "--line --show: SPACE did not bring the title screen after the results"
line "x" --show --name "red wine" >"$work/other.txt" || fail "--line --show with another key: $(cat "$work/line.err")"
grep -q "7 years, 2 months, and 27 days" "$work/other.txt" || fail "--line --show --name: not the counter's results"
! grep -q "Is this correct" "$work/other.txt" || fail "--line --show: a key other than SPACE did not end the run"

# Refused before any screen opens: a date that is no date, one after today, a
# counter not kept, and options of --print.
for args in "--show 1991-02-30" "--show 2099-12-31" "--show --name nobody" "--show 1991-03-20 --format=json" "--show --all"; do
    # shellcheck disable=SC2086  # the words of each case are meant to split
    line "" $args >"$work/refused.txt" && fail "$args was not refused"
    [[ ! -s $work/refused.txt ]] || fail "$args wrote to standard output"
done
# A date refused says why, in the very words --print gives for it.
for date in 1991-02-30 13-01-2000 1899-12-31 2099-12-31 garbage 2-30-1991; do
    status=0
    line "" --show "$date" >/dev/null || status=$?
    "${unprivileged[@]}" env LD_PRELOAD="$libfaketime" FAKETIME="@$fixed_time" "$DAYWELL" --print "$date" >/dev/null 2>"$work/print.err" || true
    [[ $status == 2 && $(cat "$work/line.err") == "$(cat "$work/print.err")" ]] ||
        fail "--show $date: status $status, said '$(cat "$work/line.err")', --print says '$(cat "$work/print.err")'"
done
finish

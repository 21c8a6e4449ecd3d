#!/usr/bin/env bash
# --set-system-clock without the CAP_SYS_TIME privilege: Daywell says so on
# standard error and ends with exit status 2 before its screen opens. With the
# privilege, on a virtual wall clock inside a user namespace: the correction is
# written, and at the end the clock is exactly at the true time again, after a
# run across midnight, across a daylight-saving change, and ended by each
# terminating signal a user sends by hand. The machine's clock is never
# written: the clock daywell sets is the virtual one preloaded into it
# (virtual_clock.c), and in the namespace a real write would be refused.
source "$(dirname "$0")/terminal_harness.bash"

set +e
env LD_PRELOAD="$libfaketime" FAKETIME="@$fixed_time" "${unprivileged[@]}" "$DAYWELL" \
    --set-system-clock --terminal </dev/null >"$work/out" 2>"$work/err"
status=$?
set -e
expect_status 2
grep -qF "CAP_SYS_TIME" "$work/err" || fail "no message about the privilege: $(cat "$work/err")"
[[ ! -s $work/out ]] || fail "something was written to standard output"

# In a terminal: the message, and the screen never opened.
start_daywell --set-system-clock
wait_for_exit 10
expect_status 2
wait_for "CAP_SYS_TIME"
expect_terminal_restored
stop_tmux

source "$(dirname "$0")/virtual_clock.bash"
unprivileged=("${in_namespace[@]}")

# virtual_run ZONE "YYYY-MM-DD HH:MM:SS": daywell --set-system-clock in the
# namespace, its true time starting at that UTC moment; $start holds the real
# time it started at.
virtual_run() {
    virtual_clock_env "$1" "$2"
    start=$(date +%s)
    local environment=() setting
    for setting in "${virtual_env[@]}"; do
        environment+=(--env "$setting")
    done
    start_daywell "${environment[@]}" --set-system-clock
}

# correct TODAY CORRECTED: the title shows TODAY; "n" and CORRECTED are typed,
# and the title then shows CORRECTED.
correct() {
    wait_for_row 8 36 "$1"
    keys n
    wait_for "Please input today's date:"
    keys "$2"
    wait_for_row 8 36 "$2"
}

# until_real SECONDS: until that long after the start.
until_real() {
    while (($(date +%s) < start + $1)); do
        sleep 0.1
    done
}

# Across midnight: the corrected date moves on with it, and the clock goes
# back to the new day's true time, not to the old day's date.
virtual_run UTC "2026-12-22 23:59:56"
correct 12-22-2026 12-31-1999
until_real 6
keys 1
wait_for_row 8 36 "01-01-2000"
keys y 03-20-1991
wait_for "CONGRATULATIONS!"
keys q
wait_for_exit
expect_status 0
expect_terminal_restored
expect_clock_back "across midnight"
stop_tmux

# Across the autumn change in New York (01:59:56 EDT, and then 01:00 EST),
# ended with Ctrl+\ on the title screen: 128 + 3.
virtual_run America/New_York "2026-11-01 05:59:56"
correct 11-01-2026 01-15-2026
until_real 6
named_key 'C-\'
wait_for_exit
expect_status 131
expect_terminal_restored
expect_clock_back "across the autumn change"
stop_tmux

# Each other signal a user sends by hand, after a correction: 128 + its number.
for signal in PIPE USR1 USR2 ALRM; do
    virtual_run UTC "2026-06-15 12:00:00"
    correct 06-15-2026 12-31-1999
    kill -"$signal" "$(cat "$work/pid")"
    wait_for_exit
    expect_status $((128 + $(kill -l "$signal")))
    expect_terminal_restored
    expect_clock_back "SIG$signal"
    stop_tmux
done
finish

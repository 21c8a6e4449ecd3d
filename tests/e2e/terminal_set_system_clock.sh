#!/usr/bin/env bash
# --set-system-clock without the CAP_SYS_TIME privilege: Daywell says so on
# standard error and ends with exit status 2 before its screen opens. (The
# privilege is always dropped here: the machine's clock is never written.)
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
finish

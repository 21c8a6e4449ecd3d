#!/usr/bin/env bash
# Closing the window, as its close button does, in the middle of typing a date:
# daywell ends in its orderly way with status 0 and its window is gone. No
# option is given: where an X display is reachable the window is the default.
source "$(dirname "$0")/window_harness.bash"

start_display 1280x1024
daywell_options=()
start_daywell

xdotool type --delay 20 "y03-2"
expect_screen sobriety-date-begun "y03-2" 2

close_window
wait_exit
[[ $status == 0 ]] || fail "closing the window: exit status $status, expected 0"
if xdotool search --name '^Daywell$' >/dev/null 2>&1; then
    fail "the window is still there after daywell ended"
fi
[[ ! -s $work/err ]] || fail "daywell wrote on standard error: $(cat "$work/err")"
finish

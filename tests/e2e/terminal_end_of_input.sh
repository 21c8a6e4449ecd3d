#!/usr/bin/env bash
# Standard input at its end (the display still a terminal) ends Daywell in the
# orderly way with exit status 0, after the keys that came before the end.
source "$(dirname "$0")/terminal_harness.bash"

start_daywell --stdin /dev/null
wait_for_exit 10
expect_status 0
expect_terminal_restored
stop_tmux

# Keys from a file: the run goes to the results screen and ends there at the
# end of the input, which counts as no key.
printf 'y03-20-1991' >"$work/keys"
start_daywell --stdin "$work/keys"
wait_for_exit 10
expect_status 0
expect_terminal_restored
grep -qF "2,645" "$work/output" || fail "the results screen was not shown before the end"
finish

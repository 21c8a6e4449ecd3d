#!/usr/bin/env bash
# Ending by a signal in the terminal: Ctrl+C, SIGTERM and SIGHUP end Daywell
# at once wherever it waits, in the orderly way (the terminal restored), with
# exit status 128 + the signal's number.
source "$(dirname "$0")/terminal_harness.bash"

# Ctrl+C at the first question.
start_daywell
wait_for_row 13 40 $'\u2588'
named_key C-c
wait_for_exit
expect_status 130
expect_terminal_restored
stop_tmux

# SIGTERM on the results screen.
start_daywell
wait_for_row 13 40 $'\u2588'
keys y 03-20-1991
wait_for "CONGRATULATIONS!"
kill -TERM "$(cat "$work/pid")"
wait_for_exit
expect_status 143
expect_terminal_restored
stop_tmux

# SIGHUP in the middle of a date, and during the pause of a beep.
start_daywell
wait_for_row 13 40 $'\u2588'
keys y 03-2
wait_for_row 21 36 $'03-2\u2588'
kill -HUP "$(cat "$work/pid")"
wait_for_exit
expect_status 129
expect_terminal_restored
stop_tmux

start_daywell
wait_for_row 13 40 $'\u2588'
keys y 01-45-1990
kill -TERM "$(cat "$work/pid")"
wait_for_exit
expect_status 143
expect_terminal_restored
finish

#!/usr/bin/env bash
# The ways back to the title screen in the terminal: a rejected sobriety date
# (one beep, every value reset), SPACE on the results screen, and keys typed
# ahead of the screens, which are kept and taken in order.
source "$(dirname "$0")/terminal_harness.bash"

start_daywell
wait_for_row 13 40 $'\u2588'

# Day 45 does not exist: the beep, then the title screen afresh.
keys y 01-45-1990
wait_for_row 13 40 $'\u2588'
wait_for_row 21 36 "          "
expect_title_screen "$fixed_today" $'\u2588'
[[ $(bells) == 1 ]] || fail "a rejected date rang $(bells) bells, expected 1"

# SPACE on the results screen starts over.
keys y 03-20-1991
wait_for "CONGRATULATIONS!"
named_key Space
wait_for_row 13 40 $'\u2588'
expect_title_screen "$fixed_today" $'\u2588'

# All at once: the answer, the date and SPACE typed before the screens show;
# then again, ending with Enter, which ends the program on the results screen.
keys "y03-20-1991 y03-20-1991"
named_key Enter
wait_for_exit
expect_status 0
expect_terminal_restored
[[ $(bells) == 1 ]] || fail "$(bells) bells rang, expected 1"
finish

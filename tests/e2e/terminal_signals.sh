#!/usr/bin/env bash
# Ending by a signal in the terminal: Ctrl+C, SIGTERM and SIGHUP end Daywell
# at once wherever it waits, in the orderly way (the terminal restored), with
# exit status 128 + the signal's number. Ctrl+Z stops it with the terminal as it
# was, and when it goes on its screen is back as it left it.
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
stop_tmux

# Ctrl+Z in the middle of the sobriety date, under a shell with job control:
# while stopped, the normal screen and the cursor are back; after fg the screen
# is drawn again and the date goes on.
runs=$((runs + 1))
tmux_=(tmux -u -L "daywell-$test_name-$$-$runs" -f /dev/null)
"${tmux_[@]}" new-session -d -s main -x 80 -y 30 "env PS1='shell> ' bash --norc --noprofile -i"
wait_for "shell>"
keys "$(printf '%q ' env LD_PRELOAD="$libfaketime" FAKETIME="@$fixed_time" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    "${unprivileged[@]}" "$DAYWELL" --terminal)"
named_key Enter
wait_for_row 13 40 $'\u2588'
keys y 03-2
wait_for_row 21 36 $'03-2\u2588'
named_key C-z
wait_for "Stopped"
[[ $(pane '#{alternate_on}') == 0 ]] || fail "Ctrl+Z: the alternate screen is still on while stopped"
[[ $(pane '#{cursor_flag}') == 1 ]] || fail "Ctrl+Z: the cursor is hidden while stopped"
keys fg
named_key Enter
wait_for_row 21 36 $'03-2\u2588'
[[ $(pane '#{alternate_on}') == 1 ]] || fail "after fg: the alternate screen is not on"
expect_row 19 28 "Sobriety Date [mm-dd-yyyy]"
expect_row 3 24 "Welcome to the Daywell!"
keys 0-1991
wait_for "CONGRATULATIONS!"
named_key C-c
tries=0
until [[ $(pane '#{alternate_on}') == 0 ]] || ((tries >= 100)); do
    sleep 0.1
    tries=$((tries + 1))
done
[[ $(pane '#{alternate_on}') == 0 ]] || fail "after Ctrl+C: the alternate screen is still on"
[[ $(pane '#{cursor_flag}') == 1 ]] || fail "after Ctrl+C: the cursor is hidden"
finish

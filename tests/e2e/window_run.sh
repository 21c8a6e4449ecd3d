#!/usr/bin/env bash
# A whole run of daywell in its window on an X server whose screen takes the
# picture three times over: the title screen and the results screen, pixel for
# pixel those of the headless program at scale 3; the window's own keys (Alt+Enter,
# F11) and Shift alone leave the results screen as it is; a resized window
# shows the picture at the scale that fits, centred on black; Esc ends with 0.
source "$(dirname "$0")/window_harness.bash"

start_display 1920x1440
start_daywell

expect_screen title "" 3
# Typed ahead in one go: the answer, then the sobriety date.
xdotool type --delay 20 "y03-20-1991"
results="y03-20-1991"
expect_screen results "$results" 3

xdotool key alt+Return
xdotool key F11
xdotool key Shift_L
xdotool key Shift_R
still_running "Alt+Enter, F11 and Shift"
expect_screen results-after-window-keys "$results" 3

# Smaller than three times the picture: scale 2, centred.
xdotool windowsize "$window" 1500 1100
expect_screen results-resized "$results" 2

xdotool key Escape
wait_exit
[[ $status == 0 ]] || fail "Esc on the results screen: exit status $status, expected 0"
[[ ! -s $work/err ]] || fail "daywell wrote on standard error: $(cat "$work/err")"
finish

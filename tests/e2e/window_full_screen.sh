#!/usr/bin/env bash
# Full screen under a window manager: F11 and Alt+Enter switch the window to
# the whole screen and back. Full screen, the picture keeps its whole-number
# scale, centred on black; the keys never reach the program (the title screen
# and the results screen stay as they were).
source "$(dirname "$0")/window_harness.bash"

start_display 1600x1200
start_window_manager
start_daywell

expect_size "at start" 1280x960
expect_screen title "" 2

xdotool key F11
expect_size "after F11" 1600x1200
expect_screen title-full-screen "" 2
xdotool key alt+Return
expect_size "after Alt+Enter" 1280x960
expect_screen title-windowed "" 2

xdotool type --delay 20 "y03-20-1991"
expect_screen results "y03-20-1991" 2
xdotool key alt+Return
expect_size "after Alt+Enter on the results screen" 1600x1200
expect_screen results-full-screen "y03-20-1991" 2
xdotool key F11
expect_size "after F11 on the results screen" 1280x960
still_running "F11 and Alt+Enter on the results screen"

xdotool key Escape
wait_exit
[[ $status == 0 ]] || fail "Esc on the results screen: exit status $status, expected 0"
finish

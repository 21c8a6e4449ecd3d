#!/usr/bin/env bash
# A whole run of daywell in its window on an X server whose screen takes the
# picture three times over: the title screen, the fields and the results
# screen, pixel for pixel those of the headless program at scale 3; a held key
# repeats; the window's own keys (Alt+Enter, F11) and Shift alone leave the
# results screen as it is; a resized window shows the picture at the scale that
# fits, centred on black, and is never smaller than the picture; a window shown
# again is drawn again; Esc ends with 0.
source "$(dirname "$0")/window_harness.bash"

start_display 1920x1440
start_daywell

expect_screen title "" 3
# Typed ahead in one go: the answer, then most of a sobriety date.
xdotool type --delay 20 "y03-20-19"
expect_screen date-begun "y03-20-19" 3
# Backspace held down repeats, as on a PC keyboard, and empties the field.
xdotool keydown BackSpace
sleep 2
xdotool keyup BackSpace
expect_screen date-erased "y03-20-19{bs}{bs}{bs}{bs}{bs}{bs}{bs}{bs}" 3
xdotool type --delay 20 "03-20-1991"
results="y03-20-19{bs}{bs}{bs}{bs}{bs}{bs}{bs}{bs}03-20-1991"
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

# Without a window manager nothing holds the window to its minimum size:
# made smaller than the picture, it takes the picture's size again.
xdotool windowsize "$window" 320 200
expect_size "made smaller than the picture" 640x480
expect_screen results-at-the-minimum "$results" 1
xdotool windowsize "$window" 1500 1100

# Hidden and shown again, the window has lost its content: it is drawn anew.
xdotool windowunmap --sync "$window"
xdotool windowmap --sync "$window"
expect_screen results-shown-again "$results" 2

xdotool key Escape
wait_exit
[[ $status == 0 ]] || fail "Esc on the results screen: exit status $status, expected 0"
[[ ! -s $work/err ]] || fail "daywell wrote on standard error: $(cat "$work/err")"

finish

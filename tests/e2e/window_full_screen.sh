#!/usr/bin/env bash
# Full screen: F11 and Alt+Enter switch the window to the whole screen and
# back. Full screen, the picture keeps its whole-number scale, centred on
# black; the keys never reach the program (the title screen and the results
# screen stay as they were). With no window manager to grant the whole screen
# the window keeps its size and shows the whole picture, as before the switch.
source "$(dirname "$0")/window_harness.bash"

# Each row: what it is | a name for its screenshots | the X screen's size |
# the window manager (or none) | the window's size and the picture's scale
# windowed | and full screen.
cases=(
    "under a window manager|wm|1600x1200|evilwm|1280x960|2|1600x1200|2"
    "with no window manager|no-wm|1024x768|none|640x480|1|640x480|1"
)

# stop_display: ends the window manager and the X server of the row.
stop_display() {
    [[ -z $wm_pid ]] || kill "$wm_pid" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    wm_pid=""
    xvfb_pid=""
}

for row in "${cases[@]}"; do
    IFS='|' read -r what tag screen manager windowed windowed_scale full full_scale <<<"$row"
    echo "-- $what"
    start_display "$screen"
    if [[ $manager != none ]]; then
        start_window_manager
    fi
    start_daywell

    expect_size "$what, at start" "$windowed"
    expect_screen "$tag-title" "" "$windowed_scale"

    # A key typed after each switch is drawn only once the switch is done: its
    # screen shows how the window draws after it.
    xdotool key F11
    expect_size "$what, after F11" "$full"
    xdotool type y
    expect_screen "$tag-full-screen" "y" "$full_scale"
    xdotool key alt+Return
    expect_size "$what, after Alt+Enter" "$windowed"
    xdotool type --delay 20 "03-20-1991"
    expect_screen "$tag-results" "y03-20-1991" "$windowed_scale"

    xdotool key alt+Return
    expect_size "$what, after Alt+Enter on the results screen" "$full"
    expect_screen "$tag-results-full-screen" "y03-20-1991" "$full_scale"
    xdotool key F11
    expect_size "$what, after F11 on the results screen" "$windowed"
    still_running "$what: F11 and Alt+Enter on the results screen"

    xdotool key Escape
    wait_exit
    [[ $status == 0 ]] || fail "$what: Esc on the results screen: exit status $status, expected 0"
    stop_display
done
finish

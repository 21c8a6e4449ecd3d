#!/usr/bin/env bash
# The window lost from outside, with --set-system-clock on a virtual wall
# clock in a user namespace (virtual_clock.bash): destroyed by another client,
# its client's X connection killed (as xkill does), the X server gone. Each
# ends daywell in its orderly way, just after midnight, with one line of
# daywell's own on standard error and the clock written back once, to the true
# time: a destroyed window with exit status 0, a lost connection with 1.
source "$(dirname "$0")/window_harness.bash"
source "$(dirname "$0")/virtual_clock.bash"
unprivileged=("${in_namespace[@]}")
daywell_options=(--window --set-system-clock)

# lose HOW MESSAGE STATUS: a run with a correction that ends by HOW (destroy,
# kill-client or server) after midnight.
lose() {
    virtual_clock_env UTC "2026-12-22 23:59:57"
    local started
    started=$(date +%s)
    start_daywell "${virtual_env[@]}"
    xdotool type --delay 20 "n12-31-1999"
    expect_screen "corrected-before-$1" "n12-31-1999" 2
    while (($(date +%s) < started + 4)); do
        sleep 0.1
    done
    case $1 in
        server) kill "$xvfb_pid" ;;
        *) "${check[@]}" "$1" "$window" ;;
    esac
    wait_exit
    [[ $status == "$3" ]] || fail "$1: exit status $status, expected $3"
    local said
    said=$(cat "$work/err")
    [[ $said == "$2" ]] || fail "$1: standard error says '$said', expected '$2'"
    expect_clock_back "$1"
}

start_display 1280x1024
lose destroy "daywell: the window was destroyed" 0
lose kill-client "daywell: the connection to the display was lost" 1
lose server "daywell: the connection to the display was lost" 1
finish

#!/usr/bin/env bash
# Floods of keys typed ahead into the window through XTest, and what ends a
# run while they wait. A row of the table below each:
# - 100,000 keys typed ahead (each an answer that brings the title screen back,
#   then "y" and a sobriety date) all arrive: the window shows that date's
#   results, and Esc ends the run with status 0;
# - the X server killed at the title screen, and killed with 100,000 keys
#   still to take: daywell ends within seconds, with its line about the lost
#   connection and exit status 1;
# - SIGTERM with 100,000 keys still to take: it ends within seconds, 143;
# - SIGTERM with the X server stopped, which answers nothing more, at the
#   title screen and with 100,000 keys still to take (a frame's wait for the
#   server's reply stuck): it ends within seconds all the same, 143.
source "$(dirname "$0")/window_harness.bash"

flood_count=100000
# The keys after the flood: "y" and 03-20-1991.
date_keys=(y 0 3 minus 2 0 minus 1 9 9 1)

# flood KEY...: the flood of "1"s and then KEY..., sent whole.
flood() {
    "${check[@]}" flood "$flood_count" 1 "$@"
}

# expect_end WHAT STATUS MESSAGE: daywell ends (wait_exit gives it 10 s) with
# STATUS, having said MESSAGE (nothing when empty) on standard error.
expect_end() {
    wait_exit
    [[ $status == "$2" ]] || fail "$1: exit status $status, expected $2"
    local said
    said=$(cat "$work/err")
    [[ $said == "$3" ]] || fail "$1: standard error says '$said', expected '$3'"
}

lost="daywell: the connection to the display was lost"

while IFS="|" read -r -u 7 row keys ending status message; do
    echo "--- $row"
    start_display 1280x1024
    start_daywell
    # A row that fails is counted (fail) and the next row still runs.
    expect_screen "$row-title" "" 2 || true
    case $keys in
        flood-date) flood "${date_keys[@]}" ;;
        flood) flood ;;
        none) ;;
    esac
    case $ending in
        results)
            expect_screen "$row-results" "y03-20-1991" 2 || true
            xdotool key Escape
            ;;
        server) kill "$xvfb_pid" ;;
        term) kill -TERM "$daywell_pid" ;;
        stopped-server-term)
            kill -STOP "$xvfb_pid"
            sleep 1  # time for a frame to wait for the server's reply
            kill -TERM "$daywell_pid"
            ;;
    esac
    expect_end "$row" "$status" "$message"
    kill -CONT "$xvfb_pid" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
done 7<<TABLE
all-keys-arrive|flood-date|results|0|
server-gone-at-the-title|none|server|1|$lost
server-gone-with-keys-queued|flood|server|1|$lost
sigterm-with-keys-queued|flood|term|143|
sigterm-with-the-server-stopped|none|stopped-server-term|143|
sigterm-with-the-server-stopped-and-keys-queued|flood|stopped-server-term|143|
TABLE
finish

# Sourced by the terminal's end-to-end tests (tests/e2e/terminal_*.sh): a tmux
# server of the test's own (a private socket, so tests run side by side),
# `daywell --terminal` in a pane of 80 x 30 under a fixed today (libfaketime)
# and without the clock privilege, keys typed with send-keys, the screen read
# with capture-pane. Every wait is for what it expects, with a time limit and
# a failure that says what never came: the pane's start and daywell's end are
# tmux's own signals (wait-for), a screen's text is looked for in the capture.
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
export TZ=UTC
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

test_name=$(basename "$0" .sh)
work=$(mktemp -d)
# Each start_daywell gets a tmux server of its own (a new socket), so that one
# never meets the previous one still shutting down.
runs=0
tmux_=(tmux -u -L "daywell-$test_name-$$-$runs" -f /dev/null)

# Today for the tests: the day of the worked example, 06-15-1998.
fixed_time="1998-06-15 10:00:00"
fixed_today="06-15-1998"

source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
find_libfaketime libfaketime.so.1

cleanup() {
    "${tmux_[@]}" kill-server 2>/dev/null || true
    rm -rf "$work"
}

# stop_tmux: ends the tmux server of the last start_daywell (and whatever still
# runs in it), and clears its files, so that the next one begins afresh.
stop_tmux() {
    "${tmux_[@]}" kill-server 2>/dev/null || true
    rm -f "$work"/{status,pid,stty.before,stty.after,bells,output,go}
}
trap cleanup EXIT

# start_daywell [--size COLUMNSxROWS] [--env NAME=VALUE]... [--stdin FILE] [ARG]...
# Starts a tmux server with one pane of that size (80x30 unless given) whose
# shell notes the terminal's settings, prints a line, runs daywell --terminal
# with the ARGs, and then records daywell's exit status and the settings again.
# $work/pid holds daywell's process id while it runs; $work/output collects
# all it writes to the terminal.
start_daywell() {
    local size=80x30 input=""
    local environment=(LD_PRELOAD="$libfaketime" FAKETIME="@$fixed_time"
                       FAKETIME_DONT_FAKE_MONOTONIC=1)
    while (($# > 0)); do
        case $1 in
            --size) size=$2; shift 2 ;;
            --env) environment+=("$2"); shift 2 ;;
            --stdin) input=$2; shift 2 ;;
            *) break ;;
        esac
    done
    runs=$((runs + 1))
    tmux_=(tmux -u -L "daywell-$test_name-$$-$runs" -f /dev/null)
    local command=(env "${environment[@]}" sh -c 'echo $$ >"$0/pid"; exec "$@"' "$work"
                   "${unprivileged[@]}" "$DAYWELL" --terminal "$@")
    {
        echo '#!/bin/bash'
        # Ctrl+C reaches the whole foreground group: the shell stays to report.
        echo 'trap : INT'
        echo "cd $(printf %q "$work")"
        echo 'tmux wait-for go'
        echo 'stty -g >stty.before'
        echo 'echo "before daywell"'
        printf '%q ' "${command[@]}"
        if [[ -n $input ]]; then
            printf '<%q' "$input"
        fi
        echo
        echo 'echo $? >status.new && mv status.new status'
        echo 'tmux wait-for -S ended'
        echo 'stty -g >stty.after'
        echo 'echo "after daywell"'
        # The pane stays, so that what it shows last can be read.
        echo 'exec sleep infinity'
    } >"$work/run.sh"
    "${tmux_[@]}" new-session -d -s main -x "${size%x*}" -y "${size#*x}" "bash $work/run.sh"
    # Every bell the pane rings is a line in $work/bells, and everything
    # written to the pane goes to $work/output too.
    "${tmux_[@]}" set-option -g bell-action any \; set-option -g monitor-bell on \; \
        set-hook -g alert-bell "run-shell 'echo bell >>$(printf %q "$work")/bells'" \; \
        pipe-pane -t main -o "cat >>$(printf %q "$work")/output"
    "${tmux_[@]}" wait-for -S go
}

# grouped N: N with a comma between each group of three digits.
grouped() { sed -e ':again' -e 's/\B[0-9]\{3\}\>/,&/' -e 't again' <<<"$1"; }

bells() { if [[ -e $work/bells ]]; then wc -l <"$work/bells"; else echo 0; fi; }

screen() { "${tmux_[@]}" capture-pane -p -t main; }
screen_with_colours() { "${tmux_[@]}" capture-pane -p -e -t main; }
pane() { "${tmux_[@]}" display-message -p -t main "$1"; }

# keys TEXT...: each TEXT typed as it is; keys NAME (Escape, Space, C-c, BSpace)
# with named_key.
keys() { "${tmux_[@]}" send-keys -t main -l "$@"; }
named_key() { "${tmux_[@]}" send-keys -t main "$@"; }

# wait_until SECONDS WHAT COMMAND...: until COMMAND succeeds, tried again
# every tenth of a second; once SECONDS have passed without it, fails with
# "WHAT (after SECONDS s)" and shows the screen.
wait_until() {
    local limit=$1 what=$2
    shift 2
    local deadline=$((SECONDS + limit))
    until "$@"; do
        if ((SECONDS >= deadline)); then
            fail "$what (after $limit s)"
            screen >&2 || true
            return 1
        fi
        sleep 0.1
    done
}

shows() { screen | grep -qF -- "$1"; }
row_shows() { [[ $(row_text "$1" "$2" "${#3}") == "$3" ]]; }

# wait_for TEXT [SECONDS]: until the screen shows TEXT somewhere.
wait_for() {
    wait_until "${2:-20}" "the screen never showed '$1'" shows "$1"
}

# wait_for_row ROW COLUMN TEXT: until TEXT stands at that place.
wait_for_row() {
    wait_until 20 "row $1 never showed '$3' from column $2" row_shows "$1" "$2" "$3"
}

# row_text ROW COLUMN LENGTH: what the screen shows there (characters, not bytes).
row_text() {
    local line
    line=$(screen | sed -n "$1p")
    line=$(printf '%-200s' "$line")
    printf '%s' "${line:$(($2 - 1)):$3}"
}

# expect_row ROW COLUMN TEXT: TEXT stands there now.
expect_row() {
    local shown
    shown=$(row_text "$1" "$2" "${#3}")
    if [[ $shown != "$3" ]]; then
        fail "row $1 from column $2: expected '$3', shown '$shown'"
    fi
}

# wait_for_exit [SECONDS]: until daywell has ended (the pane's shell says so
# through tmux once it has its exit status); sets $status.
wait_for_exit() {
    local limit=${1:-20}
    if ! timeout "$limit" "${tmux_[@]}" wait-for ended || [[ ! -s $work/status ]]; then
        fail "daywell did not end (after $limit s)"
        screen >&2 || true
        status=""
        return 1
    fi
    status=$(cat "$work/status")
    wait_for "after daywell" || true
}

# expect_idle WHAT: daywell, waiting, blocks: over a second it is not woken
# (a loop that polls with a timeout would be woken at every turn).
expect_idle() {
    local pid before after
    pid=$(cat "$work/pid")
    before=$(wake_ups "$pid")
    sleep 1
    after=$(wake_ups "$pid")
    if ((after - before > 2)); then
        fail "$1: daywell was woken $((after - before)) times in a second while waiting"
    fi
}

# wake_ups PID: how often the process has been switched to so far.
wake_ups() {
    awk '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { print n }' "/proc/$1/status"
}

expect_status() {
    if [[ $status != "$1" ]]; then
        fail "exit status $status, expected $1"
    fi
}

# expect_terminal_restored: the normal screen is back with what it showed
# before, the cursor is visible and the terminal's settings are as they were.
expect_terminal_restored() {
    [[ $(pane '#{alternate_on}') == 0 ]] || fail "the alternate screen is still on"
    [[ $(pane '#{cursor_flag}') == 1 ]] || fail "the cursor is still hidden"
    screen | grep -qF "before daywell" || fail "the screen from before daywell is gone"
    if screen | grep -qF "Welcome to the Daywell!"; then
        fail "daywell's screen is still shown"
    fi
    cmp -s "$work/stty.before" "$work/stty.after" ||
        fail "the terminal's settings changed: $(cat "$work/stty.before") -> $(cat "$work/stty.after")"
}

# The rows of the title screen with today's date $fixed_today, as a terminal
# shows them (trailing blanks dropped, as capture-pane drops them).
title_rows() {
    local rule
    rule=$(printf '\u2500%.0s' {1..76})
    local blank="$(printf ' \u2502%76s\u2502' '')"
    printf ' \u250C%s\u2510\n' "$rule"
    printf '%s\n' "$blank"
    printf ' \u2502%21s%-55s\u2502\n' '' 'Welcome to the Daywell!'
    printf '%s\n%s\n' "$blank" "$blank"
    printf ' \u2502%34s%-42s\u2502\n' '' 'Today is:'
    printf ' \u2502%32s\u250C%s\u2510%32s\u2502\n' '' "$(printf '\u2500%.0s' {1..10})" ''
    printf ' \u2502%32s\u2502%s\u2502%32s\u2502\n' '' "$1" ''
    printf ' \u2502%32s\u2514%s\u2518%32s\u2502\n' '' "$(printf '\u2500%.0s' {1..10})" ''
    printf '%s\n' "$blank"
    printf ' \u2502%27s%-49s\u2502\n' '' 'Is this correct [y/n]?'
    printf ' \u2502%36s\u250C\u2500\u2510%37s\u2502\n' '' ''
    printf ' \u2502%36s\u2502%s\u2502%37s\u2502\n' '' "$2" ''
    printf ' \u2502%36s\u2514\u2500\u2518%37s\u2502\n' '' ''
    local row
    for row in {15..27}; do
        printf '%s\n' "$blank"
    done
    # (printf pads by bytes, and the copyright sign takes two)
    printf ' \u2502%16s%s%16s\u2502\n' '' $'One day at a time.  \u00A9 2026 the Daywell team.' ''
    printf '%s\n' "$blank"
    printf ' \u2514%s\u2518\n' "$rule"
}

# expect_title_screen DATE ANSWER: the whole title screen, row by row, showing
# DATE in its box and ANSWER (the block while waiting) in the answer's box.
expect_title_screen() {
    local expected shown
    expected=$(title_rows "$1" "$2")
    shown=$(screen)
    if [[ $shown != "$expected" ]]; then
        fail "the title screen differs from the expected one"
        diff <(echo "$expected") <(echo "$shown") >&2 || true
    fi
}

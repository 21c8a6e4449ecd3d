#!/usr/bin/env bash
# No front end can show the screen (no graphical display, and no usable
# terminal, or none that the program can open without its terminal module):
# the error report "Error 5 at pgm-ctr: N" on standard error, exit
# status 1, and nothing else done.
source "$(dirname "$0")/terminal_harness.bash"

# run_plain ARGS...: daywell outside tmux, standard input and output no terminal.
run_plain() {
    set +e
    env LD_PRELOAD="$libfaketime" FAKETIME="@$fixed_time" "${unprivileged[@]}" "$DAYWELL" "$@" \
        </dev/null >"$work/out" 2>"$work/err"
    status=$?
    set -e
}

expect_error_report() {
    expect_status 1
    head -n 1 "$work/err" | grep -qE '^Error 5 at pgm-ctr: [0-9]+$' ||
        fail "$1: no error report: $(cat "$work/err")"
    [[ ! -s $work/out ]] || fail "$1: something was written to standard output"
}

run_plain --terminal
expect_error_report "--terminal without a terminal"
grep -qF "standard output is not a terminal" "$work/err" || fail "no reason given: $(cat "$work/err")"
run_plain
expect_error_report "no option, no display and no terminal"
TERM= run_plain --terminal
expect_error_report "TERM empty"

# A terminal whose type cannot show the screen, and why.
for entry in "dumb:cannot place the cursor" "nosuchterm:is unknown" \
    "unknown:is unknown" "tty33:is a hardcopy terminal"; do
    type=${entry%%:*}
    start_daywell --env TERM="$type"
    wait_for_exit 10
    expect_status 1
    wait_for "Error 5 at pgm-ctr: 1"
    wait_for "'$type' ${entry#*:}"
    [[ $(pane '#{alternate_on}') == 0 ]] || fail "TERM=$type: the alternate screen is on"
    stop_tmux
done

# A terminal, but the terminal's module is not there: a copy of daywell with
# nothing beside it and no install around it says which module it lacks.
mkdir "$work/alone"
cp "$DAYWELL" "$work/alone/daywell"
DAYWELL=$work/alone/daywell start_daywell
wait_for_exit 10
expect_status 1
wait_for "Error 5 at pgm-ctr: 1"
wait_for "no terminal: the module daywell-terminal.so cannot be found"
[[ $(pane '#{alternate_on}') == 0 ]] || fail "no terminal module: the alternate screen is on"
stop_tmux
finish

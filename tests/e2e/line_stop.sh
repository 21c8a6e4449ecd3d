#!/usr/bin/env bash
# `daywell --line` stopped with Ctrl+Z and continued with fg, under a shell
# with job control in tmux, or stopped by an outside SIGSTOP: after fg the keys
# are taken one at a time again, so that a "y" or a date with no Enter after it
# reaches the program.
source "$(dirname "$0")/terminal_harness.bash"

runs=$((runs + 1))
tmux_=(tmux -u -L "daywell-$test_name-$$-$runs" -f /dev/null)
"${tmux_[@]}" new-session -d -s main -x 80 -y 30 "env PS1='shell> ' bash --norc --noprofile -i"
wait_for "shell>"
# Its process id in $work/pid, for the outside SIGSTOP.
keys "$(printf '%q ' env LD_PRELOAD="$libfaketime" FAKETIME="@$fixed_time" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    sh -c 'echo $$ >"$0/pid"; exec "$@"' "$work" "${unprivileged[@]}" "$DAYWELL" --line)"
named_key Enter
wait_for "Is this correct [y/n]?"

# Stopped and continued once by the shell's own Ctrl+Z, once by an outside
# SIGSTOP: each time the raw mode comes back.
for stop in C-z SIGSTOP; do
    if [[ $stop == C-z ]]; then
        named_key C-z
    else
        kill -STOP "$(cat "$work/pid")"
    fi
    wait_for "Stopped"
    # The screen cleared, so that the next round waits for its own "Stopped".
    keys "clear; fg"
    named_key Enter
    wait_for "--line"  # the job fg names
    if [[ $stop == C-z ]]; then
        keys y
        wait_for "Sobriety Date [mm-dd-yyyy]"
    else
        keys 03-20-1991
        wait_for "CONGRATULATIONS!"
    fi
done
named_key C-c
wait_for "shell>"
finish

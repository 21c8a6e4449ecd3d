#!/usr/bin/env bash
# The real daywell in a terminal that closes under it: the tmux server goes
# away (its pane's terminal with it) while daywell waits for a key, after a
# correction and in the middle of the sobriety date. Daywell ends at once in
# its orderly way, and nothing of it is left running: its input ends at the
# moment the shell is told of the hang-up, so either the end of input (exit
# status 1, the sobriety date not given) or the SIGHUP the shell passes on
# (129) comes first. With the hang-up ignored (as under nohup) only the end of
# its input can end it: 1.
source "$(dirname "$0")/terminal_harness.bash"

# start_closing_run [nohup]: like start_daywell, with a shell in the pane that
# does what a login shell does when its terminal hangs up, passing the SIGHUP
# on to daywell, and then outlives it to record its exit status. With nohup,
# daywell starts with SIGHUP ignored.
start_closing_run() {
    local wrapper=()
    [[ ${1:-} == nohup ]] && wrapper=(sh -c 'trap "" HUP; exec "$@"' sh)
    runs=$((runs + 1))
    tmux_=(tmux -u -L "daywell-$test_name-$$-$runs" -f /dev/null)
    rm -f "$work"/{status,pid,hangup}
    local command=(env LD_PRELOAD="$libfaketime" FAKETIME="@$fixed_time" FAKETIME_DONT_FAKE_MONOTONIC=1
                   sh -c 'echo $$ >"$0/pid"; exec "$@"' "$work"
                   "${wrapper[@]}" "${unprivileged[@]}" "$DAYWELL" --terminal)
    # The shell's part is played by python3: bash's own wait can lose the
    # status of a child that ends while a trapped hang-up is being handled.
    printf '%s\0' "${command[@]}" >"$work/command"
    cat >"$work/run.py" <<'PY'
import os, signal, subprocess, sys
os.chdir(sys.argv[1])
command = open("command", "rb").read().rstrip(b"\0").split(b"\0")
child = subprocess.Popen(command, stderr=subprocess.DEVNULL)
def hang_up(number, frame):
    with open("hangup", "a") as note:
        note.write("hangup\n")
    try:
        child.send_signal(signal.SIGHUP)
    except ProcessLookupError:
        pass
signal.signal(signal.SIGHUP, hang_up)
code = child.wait()
with open("status.new", "w") as out:
    out.write(f"{code if code >= 0 else 128 - code}\n")
os.rename("status.new", "status")
PY
    "${tmux_[@]}" new-session -d -s main -x 80 -y 30 "python3 $work/run.py $work"
}

for mode in hangup nohup; do
    if [[ $mode == nohup ]]; then
        start_closing_run nohup
    else
        start_closing_run
    fi
    wait_for_row 13 40 $'\u2588'
    keys n 12-31-1999
    wait_for_row 8 36 "12-31-1999"
    keys y 03-2
    wait_for_row 21 36 $'03-2\u2588'
    pid=$(cat "$work/pid")
    "${tmux_[@]}" kill-server
    tries=0
    until [[ -s $work/status ]] || ((tries >= 100)); do
        sleep 0.1
        tries=$((tries + 1))
    done
    if [[ ! -s $work/status ]]; then
        fail "$mode: daywell did not end when its terminal closed"
        kill -KILL "$pid" 2>/dev/null || true
        continue
    fi
    status=$(cat "$work/status")
    if [[ $mode == nohup ]]; then
        expect_status 1
    elif [[ $status != 1 && $status != 129 ]]; then
        fail "hangup: exit status $status, expected 1 or 129"
    fi
    [[ -s $work/hangup ]] || fail "$mode: the shell in the terminal saw no hang-up"
    [[ ! -e /proc/$pid ]] || fail "$mode: daywell is still running"
done
finish

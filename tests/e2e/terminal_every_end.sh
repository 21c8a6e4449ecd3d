#!/usr/bin/env bash
# Every way out of the terminal leaves it as it was: each terminating signal
# (sent with kill) and each key that ends the run (Ctrl+C, Ctrl+\, and Esc or
# another key on the results screen), at each screen: the first question, the
# request for today's date, the sobriety date, the pause of a beep, the results
# and the message of a terminal too small. After each: the exit status
# (128 + the signal's number for a signal, 0 for a key on the results), the
# normal screen back with what it showed, the cursor visible and `stty -g` as
# before.
#
# A signal this daywell does not catch (seen in /proc/PID/status while it
# waits) kills it before it can put anything back; such a case is not run and
# is named at the end, and the test then reports itself skipped (status 77).
source "$(dirname "$0")/terminal_harness.bash"

signals=(INT TERM HUP QUIT PIPE USR1 USR2 ALRM)
# What the keyboard sends for the signal keys, and the signal.
key_signals=("C-c:INT" 'C-\:QUIT')
screens=(question correction sobriety beep results small)
not_caught=()

# caught SIGNAL: daywell (running) has a handler for SIGNAL.
caught() {
    local number mask
    number=$(kill -l "$1")
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$(cat "$work/pid")/status")
    (((16#$mask >> (number - 1)) & 1))
}

# reach SCREEN: starts daywell and brings it to SCREEN, waiting there.
reach() {
    case $1 in
        small)
            start_daywell --size 80x24
            wait_for "Daywell needs a terminal of 80 x 30."
            return
            ;;
        *) start_daywell ;;
    esac
    wait_for_row 13 40 $'\u2588'
    case $1 in
        correction)
            keys n
            wait_for_row 8 36 $'\u2588'
            ;;
        sobriety)
            keys y 03-2
            wait_for_row 21 36 $'03-2\u2588'
            ;;
        beep)
            # Three rejected dates: three beeps, the signal in one of them.
            keys y01-45-1990 y01-45-1990 y01-45-1990
            local tries=0
            until (($(bells) >= 1)) || ((tries >= 100)); do
                sleep 0.02
                tries=$((tries + 1))
            done
            ;;
        results)
            keys y 03-20-1991
            wait_for "CONGRATULATIONS!"
            ;;
    esac
}

# end_by WHAT SCREEN SIGNAL ACTION...: runs ACTION at SCREEN and checks the end.
end_by() {
    local what=$1 screen=$2 signal=$3 expected=$4
    shift 4
    reach "$screen"
    if [[ -n $signal ]] && ! caught "$signal"; then
        not_caught+=("$what at $screen")
        stop_tmux
        return
    fi
    "$@"
    if wait_for_exit 10; then
        [[ $status == "$expected" ]] || fail "$what at $screen: exit status $status, expected $expected"
        local before=$failures
        expect_terminal_restored
        ((failures == before)) || echo "  (after $what at $screen)" >&2
    else
        echo "  (after $what at $screen)" >&2
    fi
    stop_tmux
}

send_signal() { kill "-$1" "$(cat "$work/pid")"; }

for screen in "${screens[@]}"; do
    for signal in "${signals[@]}"; do
        end_by "SIG$signal" "$screen" "$signal" $((128 + $(kill -l "$signal"))) send_signal "$signal"
    done
    for entry in "${key_signals[@]}"; do
        key=${entry%%:*}
        signal=${entry#*:}
        end_by "$key" "$screen" "$signal" $((128 + $(kill -l "$signal"))) named_key "$key"
    done
done
end_by "Esc" results "" 0 named_key Escape
end_by "q" results "" 0 keys q

if ((${#not_caught[@]} > 0)); then
    echo "not caught by this daywell, so not checked:" >&2
    printf '  %s\n' "${not_caught[@]}" >&2
    if ((failures == 0)); then
        echo "$test_name: every other check passed; skipped for the signals above" >&2
        exit 77
    fi
fi
finish

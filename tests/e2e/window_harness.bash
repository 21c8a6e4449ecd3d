# Sourced by the window's end-to-end tests (tests/e2e/window_*.sh): a private
# X server (Xvfb, on a display number of its own so tests run side by side),
# daywell --window under a fixed today without the clock privilege, and checks
# of what the window shows against the headless program's pictures
# (daywell-snap's, at DAYWELL_SNAP, or pictures of its kept as files).
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
export TZ=UTC

# A build without the window front end (DAYWELL_WITH_WINDOW off) has no
# window to test.
if grep -qF "has no window front end" "$DAYWELL"; then
    echo "$(basename "$0" .sh): skipped: this build of daywell has no window front end"
    exit 0
fi

harness_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
check=(python3 "$harness_dir/window_check.py")
test_name=$(basename "$0" .sh)
work=$(mktemp -d)
# Screenshots stay in the build directory for a look afterwards.
shots="${DAYWELL_BUILD_DIR:-$work}/window-shots"
mkdir -p "$shots"

# The date the tests run on, for faketime and for daywell-snap.
fixed_day="2024-06-15"
fixed_today="06-15-2024"

# The fixed day comes from libfaketime, preloaded into daywell itself, so that
# signals reach daywell and its exit status is its own; the monotonic clock
# stays real, for the pause of the tone.
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
find_libfaketime libfaketimeMT.so.1

xvfb_pid=""
wm_pid=""
daywell_pid=""
window=""
status=""

cleanup() {
    if [[ -n $daywell_pid ]]; then
        kill -KILL "$daywell_pid" 2>/dev/null || true
    fi
    if [[ -n $wm_pid ]]; then
        kill "$wm_pid" 2>/dev/null || true
    fi
    if [[ -n $xvfb_pid ]]; then
        kill -CONT "$xvfb_pid" 2>/dev/null || true  # a row may have stopped it
        kill "$xvfb_pid" 2>/dev/null || true
    fi
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# start_display WIDTHxHEIGHT: an X server whose one screen has that size.
start_display() {
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$work/display" \
        2>"$work/xvfb.log" &
    xvfb_pid=$!
    local waited=0
    until [[ $(cat "$work/display") == *$'\n'* || $(wc -l <"$work/display") -ge 1 ]]; do
        if ((waited >= 200)) || ! kill -0 "$xvfb_pid" 2>/dev/null; then
            cat "$work/xvfb.log" >&2
            echo "Xvfb did not start" >&2
            exit 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    export DISPLAY=":$(head -n 1 "$work/display")"
    unset WAYLAND_DISPLAY
}

# start_window_manager: a small window manager (evilwm) on the display, for
# what needs one: full screen, window frames.
start_window_manager() {
    if ! command -v evilwm >/dev/null; then
        echo "$test_name: evilwm is not installed (the evilwm package)" >&2
        exit 1
    fi
    evilwm -fn fixed >"$work/wm.log" 2>&1 &
    wm_pid=$!
    sleep 0.5
    if ! kill -0 "$wm_pid" 2>/dev/null; then
        cat "$work/wm.log" >&2
        echo "$test_name: the window manager did not start" >&2
        exit 1
    fi
}

# window_size: the window's size as WIDTHxHEIGHT.
window_size() {
    xdotool getwindowgeometry "$window" | awk '/Geometry:/ {print $2}'
}

# expect_size WHAT WIDTHxHEIGHT: within a few seconds the window has that size.
expect_size() {
    local tries=0
    until [[ $(window_size) == "$2" ]]; do
        tries=$((tries + 1))
        if ((tries >= 40)); then
            fail "$1: the window is $(window_size), expected $2"
            return 1
        fi
        sleep 0.25
    done
}

# The options daywell runs with.
daywell_options=(--window)

# start_daywell [NAME=VALUE...]: daywell with $daywell_options on the fixed
# day, with the given environment; waits for its window and gives it the
# keyboard. A command put in the background by a shell without job control
# starts with SIGINT and SIGQUIT ignored, and daywell leaves a signal ignored
# at start ignored: they are given their default action back for it.
start_daywell() {
    env --default-signal=INT,QUIT LD_PRELOAD="$libfaketime" FAKETIME="@$fixed_day 12:00:00" FAKETIME_DONT_FAKE_MONOTONIC=1 \
        "$@" "${unprivileged[@]}" "$DAYWELL" "${daywell_options[@]}" </dev/null >"$work/out" \
        2>"$work/err" &
    daywell_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Daywell$' | head -n 1) || true
    if [[ -z $window ]]; then
        cat "$work/err" >&2
        echo "no window titled Daywell appeared" >&2
        exit 1
    fi
    xdotool windowfocus --sync "$window"
}

# expect_screen NAME KEYS [SCALE]: within a few seconds the window shows what
# daywell-snap shows after KEYS on the fixed day (its last picture), at SCALE
# when given.
expect_screen() {
    local name=$1 keys=$2 scale=${3:-}
    : "${DAYWELL_SNAP:?the path of daywell-snap}"
    local snap_dir="$work/snap-$name"
    "$DAYWELL_SNAP" --today "$fixed_today" --keys "$keys" --out "$snap_dir" >/dev/null
    local snap
    snap=$(find "$snap_dir" -name '*.png' | sort | tail -n 1)
    expect_picture "$name" "$snap" "the picture of keys '$keys'" $scale
}

# expect_picture NAME PNG WHAT [SCALE]: within a few seconds the window shows
# the 640 x 480 picture PNG (WHAT, for a failure's message), at SCALE when
# given.
expect_picture() {
    local name=$1 picture=$2 what=$3 scale=${4:-}
    convert "$picture" -depth 8 "$work/$name-snap.ppm"
    local tries=0
    while :; do
        if import -silent -window "$window" -depth 8 "$work/$name.ppm" 2>/dev/null &&
            "${check[@]}" screen "$work/$name.ppm" "$work/$name-snap.ppm" $scale \
                >"$work/$name.check"; then
            convert "$work/$name.ppm" "$shots/$test_name-$name.png"
            echo "$name: $(cat "$work/$name.check")"
            return 0
        fi
        tries=$((tries + 1))
        if ((tries >= 60)); then
            [[ -f $work/$name.ppm ]] && convert "$work/$name.ppm" "$shots/$test_name-$name.png"
            fail "$name: the window does not show $what" \
                "($(cat "$work/$name.check" 2>/dev/null | tr '\n' ' ')); see $shots/$test_name-$name.png"
            return 1
        fi
        sleep 0.25
    done
}

# ended: daywell's process has ended (it stays a zombie until waited for).
ended() {
    [[ ! -e /proc/$daywell_pid/stat || $(awk '{print $3}' "/proc/$daywell_pid/stat") == Z ]]
}

# still_running WHAT: daywell has not ended.
still_running() {
    if ended; then
        fail "daywell ended after $1"
    fi
}

# wait_exit: waits (10 s at most) for daywell to end; its status in $status.
wait_exit() {
    local tries=0
    until ended; do
        if ((tries >= 100)); then
            fail "daywell did not end within 10 seconds"
            kill -KILL "$daywell_pid"
            break
        fi
        sleep 0.1
        tries=$((tries + 1))
    done
    set +e
    wait "$daywell_pid"
    status=$?
    set -e
    daywell_pid=""
    # What daywell said, for a failure to be understood.
    if [[ $status != 0 && -s $work/err ]]; then
        echo "daywell's standard error (status $status):" >&2
        cat "$work/err" >&2
    fi
}

# close_window: asks the window to close, as its close button does.
close_window() {
    "${check[@]}" close "$window"
}

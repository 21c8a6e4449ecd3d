#!/usr/bin/env bash
# A graphical display that seems reachable but no window can open there (an X
# display that no server serves): --window gives the error report of a display
# that cannot provide its mode, "Error 5 at pgm-ctr: 1", exit status 1; with no
# option the terminal is tried next (here none either, so the report says why
# for both). Every line said is daywell's own.
set -euo pipefail
: "${DAYWELL:?the path of the daywell binary}"
if grep -qF "has no window front end" "$DAYWELL"; then
    echo "window_unreachable: skipped: this build of daywell has no window front end"
    exit 0
fi

err=$(mktemp)
trap 'rm -f "$err"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"

# run ARGS...: daywell with no window to be had and no terminal. The
# environment is $environment: an X display that no server serves by default.
environment=(-u WAYLAND_DISPLAY DISPLAY=:65000 SDL_VIDEODRIVER=x11)
run() {
    set +e
    timeout 20 "${unprivileged[@]}" env "${environment[@]}" "$DAYWELL" "$@" </dev/null >/dev/null 2>"$err"
    status=$?
    set -e
    cat "$err"
    [[ $status == 1 ]] || fail "$*: exit status $status, expected 1"
    [[ $(head -n 1 "$err") == "Error 5 at pgm-ctr: 1" ]] ||
        fail "$*: standard error begins '$(head -n 1 "$err")'"
}

run --window
grep -q "window" "$err" || fail "--window: no reason given for the window"
grep -q "terminal" "$err" && fail "--window: the terminal was tried"
run
grep -q "window" "$err" || fail "no option: no reason given for the window"
grep -q "terminal" "$err" || fail "no option: the terminal was not tried"

# A stale DISPLAY and nothing else: only X is tried, and what daywell says is
# its own, no line of a library's about other displays (XDG_RUNTIME_DIR unset,
# as where no session runs).
environment=(-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR DISPLAY=:65000)
run --window
if grep -v -e '^Error 5 at pgm-ctr: 1$' -e '^daywell: ' "$err" >/dev/null; then
    fail "a stale DISPLAY: lines not of daywell's own: $(grep -v -e '^Error 5' -e '^daywell: ' "$err")"
fi

# No display named at all, and no video driver chosen: SDL must not fall back
# to a driver that shows nothing and wait there for ever.
environment=(-u WAYLAND_DISPLAY -u DISPLAY -u SDL_VIDEODRIVER)
run --window
grep -q "no graphical display" "$err" || fail "--window without a display: reason missing"
if ((failures > 0)); then
    exit 1
fi
echo "window_unreachable: all checks passed"

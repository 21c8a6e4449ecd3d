#!/usr/bin/env bash
# The README's terminal capture is what `daywell --terminal` shows: the real
# program in an 80 x 30 tmux pane, today fixed at 06-15-1998 with faketime and
# the clock privilege dropped, "y" and the sobriety date 03-20-1991 typed; the
# results screen, as tmux captures it, must equal docs/terminal.txt line for
# line, and the README must show that file in a code block. Esc then ends the
# program with status 0.
#
#   tests/e2e/docs_terminal.sh --update   writes docs/terminal.txt anew
#   (with DAYWELL set to the daywell to use).
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
source_dir=${DAYWELL_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
capture_file=$source_dir/docs/terminal.txt

work=$(mktemp -d)
export TZ=UTC LC_ALL=C.UTF-8
tmux_=(tmux -u -L "daywell-docs-$$" -f /dev/null)
cleanup() {
    "${tmux_[@]}" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
find_libfaketime libfaketime.so.1

# The pane runs daywell and then records its exit status.
cat >"$work/run" <<EOF
#!/usr/bin/env bash
$(printf '%q ' env LD_PRELOAD="$libfaketime" FAKETIME="@1998-06-15 12:00:00" \
    FAKETIME_DONT_FAKE_MONOTONIC=1 "${unprivileged[@]}" "$DAYWELL" --terminal)
echo \$? >'$work/status'
EOF
chmod +x "$work/run"

wait_for() {  # TEXT: until the pane shows it, at most about 10 seconds
    local tries
    for ((tries = 0; tries < 100; tries++)); do
        if "${tmux_[@]}" capture-pane -p -t docs 2>/dev/null | grep -qF -- "$1"; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

"${tmux_[@]}" new-session -d -s docs -x 80 -y 30 "$work/run"
"${tmux_[@]}" set-option -t docs remain-on-exit on >/dev/null
wait_for 'Is this correct [y/n]?' || fail "the title screen did not show"
"${tmux_[@]}" send-keys -t docs -l y
wait_for 'Sobriety Date [mm-dd-yyyy]' || fail "the sobriety date prompt did not show"
"${tmux_[@]}" send-keys -t docs -l 03-20-1991
wait_for 'Press [SPACE] for another date.' || fail "the results screen did not show"
"${tmux_[@]}" capture-pane -p -t docs >"$work/capture"

"${tmux_[@]}" send-keys -t docs Escape
for ((tries = 0; tries < 100; tries++)); do
    [[ -s $work/status ]] && break
    sleep 0.1
done
[[ $(cat "$work/status" 2>/dev/null) == 0 ]] ||
    fail "Esc on the results screen ended with status '$(cat "$work/status" 2>/dev/null)', want 0"

if [[ ${1:-} == --update ]]; then
    if [[ $failures -gt 0 ]]; then
        echo "not updating: $failures check(s) failed" >&2
        exit 1
    fi
    mkdir -p "$(dirname "$capture_file")"
    cp "$work/capture" "$capture_file"
    echo "wrote $capture_file"
    exit 0
fi

if [[ ! -f $capture_file ]]; then
    fail "$capture_file is missing (run this script with --update)"
elif ! cmp -s "$capture_file" "$work/capture"; then
    fail "the terminal shows now:"$'\n'"$(diff "$capture_file" "$work/capture" || true)"
fi

# The README shows the capture, exactly, as a code block of its own.
if [[ -f $capture_file ]]; then
    python3 - "$source_dir/README.md" "$capture_file" <<'EOF' || fail "README.md does not show docs/terminal.txt in a code block"
import re
import sys
readme = open(sys.argv[1], encoding="utf-8").read()
capture = open(sys.argv[2], encoding="utf-8").read().rstrip("\n")
blocks = re.findall(r"^```[a-z]*\n(.*?)\n```$", readme, flags=re.S | re.M)
sys.exit(0 if capture in blocks else 1)
EOF
fi

if [[ $failures -gt 0 ]]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "terminal capture: docs/terminal.txt is what daywell --terminal shows"

#!/usr/bin/env bash
# Daywell on different kinds of terminal: exact VGA colours where the terminal
# takes 24-bit colours or can define its own, the terminal's line-drawing set
# where the locale has no Unicode, and a clean screen afterwards where the
# terminal has no alternate screen (the Linux console); the size the terminal
# reports, whatever the environment says; no colour at all under NO_COLOR.
source "$(dirname "$0")/terminal_harness.bash"

# quit: Ctrl+C at the first question, and the orderly end.
quit() {
    named_key C-c
    wait_for_exit
    expect_status 130
}

# 24-bit colours: cyan and green as VGA has them.
if infocmp xterm-direct >/dev/null 2>&1; then
    start_daywell --env TERM=xterm-direct
    wait_for_row 13 40 $'\u2588'
    coloured=$(screen_with_colours)
    [[ $(sed -n 3p <<<"$coloured") == *$'\e[38;2;0;170;170mWelcome'* ]] ||
        fail "xterm-direct: the heading is not in VGA cyan"
    [[ $(sed -n 1p <<<"$coloured") == *$'\e[38;2;0;170;0m\u250C'* ]] ||
        fail "xterm-direct: the frame is not in VGA green"
    quit
    expect_terminal_restored
    stop_tmux
else
    echo "xterm-direct is not described here (the ncurses-term package): its check skipped"
fi

# Colours that can be defined: VGA cyan defined in a colour of its own, and the
# terminal's colours put back at the end.
start_daywell --env TERM=xterm-256color
wait_for_row 13 40 $'\u2588'
coloured=$(screen_with_colours)
[[ $(sed -n 3p <<<"$coloured") == *$'\e[38;5;19mWelcome'* ]] ||
    fail "xterm-256color: the heading is not in colour 19"
grep -qaF $'\e]4;19;rgb:00/AA/AA' "$work/output" || fail "xterm-256color: colour 19 is not VGA cyan"
quit
# The colours Daywell defined are put back at the end: a reset of the
# terminal's colours comes after the last definition.
python3 - "$work/output" <<'EOF' || fail "xterm-256color: the colours Daywell defined are not put back"
import re
import sys

data = open(sys.argv[1], "rb").read()
defined = [m.end() for m in re.finditer(rb"\x1b\]4;(1[6-9]|2[0-9]|3[01]);", data)]
reset = [m.start() for m in re.finditer(rb"\x1b\]104[;\x07\x1b]", data)]
sys.exit(0 if defined and reset and reset[-1] > defined[-1] else 1)
EOF
expect_terminal_restored
stop_tmux

# NO_COLOR, set and not empty: whatever colours the terminal has, no colour
# and no palette sequence in all Daywell writes, every screen in the
# terminal's own colours with its text, frame and field's block shown as
# before. Set but empty, it asks for nothing.
# colour_sequences: each colour or palette sequence in $work/output, one a line.
colour_sequences() {
    python3 - "$work/output" <<'EOF'
import re
import sys

data = open(sys.argv[1], "rb").read()
for sgr in re.finditer(rb"\x1b\[([0-9;:]*)m", data):
    numbers = [int(n) for n in re.split(rb"[;:]", sgr.group(1)) if n]
    if any(30 <= n <= 49 or 90 <= n <= 107 for n in numbers):
        print(sgr.group(0))
for osc in re.finditer(rb"\x1b\](?:4|10|11|104|P|R)[^\x07\x1b]*", data):
    print(osc.group(0))
EOF
}
# Each row: NO_COLOR's value | TERM | whether colours are shown.
no_colour_rows=(
    "1|xterm-256color|no"
    "1|xterm-direct|no"
    "yes please|xterm|no"
    "|xterm-256color|yes"
)
for row in "${no_colour_rows[@]}"; do
    IFS='|' read -r value term coloured <<<"$row"
    what="NO_COLOR='$value' TERM=$term"
    if ! infocmp "$term" >/dev/null 2>&1; then
        echo "$term is not described here (the ncurses-term package): $what skipped"
        continue
    fi
    start_daywell --env NO_COLOR="$value" --env TERM="$term"
    wait_for_row 13 40 $'\u2588'
    expect_title_screen "$fixed_today" $'\u2588'
    title_coloured=$(screen_with_colours)
    keys y0
    wait_for_row 21 35 $'\u25020\u2588'
    keys 3-20-1991
    wait_for "7 years, 2 months, and 27 days!"
    expect_row 12 22 "That is a total of 2,645 days, or"
    results_coloured=$(screen_with_colours)
    named_key Escape
    wait_for_exit
    expect_status 0
    expect_terminal_restored
    sequences=$(colour_sequences)
    if [[ $coloured == no ]]; then
        [[ -z $sequences ]] ||
            fail "$what: colour or palette sequences written: $(head -n 3 <<<"$sequences")"
        if grep -qE $'\e\\[([0-9;]*;)?(3[0-9]|4[0-9]|9[0-7]|10[0-7])[;m]' \
            <<<"$title_coloured"$'\n'"$results_coloured"; then
            fail "$what: the terminal shows cells in colour"
        fi
    else
        [[ $(sed -n 3p <<<"$title_coloured") == *$'\e[38;5;19mWelcome'* ]] ||
            fail "$what: the heading is not in colour 19"
        grep -qF "b'\\x1b]4;19;" <<<"$sequences" || fail "$what: colour 19 is not defined"
    fi
    stop_tmux
done

# A locale without Unicode: the frame in the terminal's line-drawing set, the
# copyright sign as (c) across the three cells of its circle, as --line writes it.
start_daywell --env LC_ALL=C
wait_for "Welcome to the Daywell!"
row1=$(screen | sed -n 1p)
if [[ $row1 != " l$(printf 'q%.0s' {1..76})k" && $row1 != $' \u250C'*$'\u2510' ]]; then
    fail "LC_ALL=C: the frame's top is '$row1'"
fi
expect_row 28 19 "One day at a time. (c)2026 the Daywell team."
expect_row 8 36 "$fixed_today"
quit
expect_terminal_restored
stop_tmux

# LINES and COLUMNS left over in the environment: the terminal's own size counts.
start_daywell --env LINES=24 --env COLUMNS=60
wait_for_row 13 40 $'\u2588'
expect_title_screen "$fixed_today" $'\u2588'
quit
stop_tmux

# No alternate screen: the screen is cleared at the end.
start_daywell --env TERM=linux
wait_for "Welcome to the Daywell!"
quit
if screen | grep -qF "Is this correct"; then
    fail "TERM=linux: Daywell's screen stays after the end"
fi
cmp -s "$work/stty.before" "$work/stty.after" || fail "TERM=linux: the terminal's settings changed"
finish

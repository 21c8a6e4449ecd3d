#!/usr/bin/env bash
# A terminal smaller than 80 x 30: a short message with the size needed, the
# size there is and what to do, and keys typed meanwhile wait; once the
# terminal is large enough the screen is drawn (at the top left of a larger
# one), and every resize draws it again.
source "$(dirname "$0")/terminal_harness.bash"

remedy="Make the terminal larger, or use daywell --line."
start_daywell --size 80x24
wait_for "Daywell needs a terminal of 80 x 30."
wait_for "This one is 80 x 24."
expected=$(printf '%s\n' "Daywell needs a terminal of 80 x 30." "This one is 80 x 24." "$remedy")
[[ $(screen | sed -e '/^$/d') == "$expected" ]] ||
    fail "on 80 x 24 the screen is not the message alone:"$'\n'"$(screen)"
if screen | grep -qF "Welcome"; then
    fail "the screen is drawn on a terminal too small for it"
fi
keys y
expect_idle "waiting for a larger terminal, with a key typed"
"${tmux_[@]}" resize-window -t main -x 79 -y 30
wait_for "This one is 79 x 30."

"${tmux_[@]}" resize-window -t main -x 80 -y 30
wait_for "Sobriety Date [mm-dd-yyyy]"
expect_row 13 39 $'\u2502y\u2502'
expect_row 21 35 $'\u2502\u2588         \u2502'
expect_row 3 24 "Welcome to the Daywell!"
if screen | grep -qF "Daywell needs"; then
    fail "the size message stays after the resize"
fi

# Larger: the same screen at the top left, nothing beyond it.
"${tmux_[@]}" resize-window -t main -x 100 -y 40
wait_for_row 30 2 $'\u2514\u2500'
expect_row 1 1 $' \u250C\u2500'
expect_row 21 35 $'\u2502\u2588         \u2502'
beyond=$(screen | sed -n '31,40p' | tr -d ' \n')
[[ -z $beyond ]] || fail "something is shown below row 30: $beyond"
while IFS= read -r line; do
    right=${line:80}
    [[ -z ${right// /} ]] || fail "something is shown right of column 80: '$right'"
done < <(screen)

# Back to too small, and the message again.
"${tmux_[@]}" resize-window -t main -x 60 -y 20
wait_for "This one is 60 x 20."
expect_row 3 1 "$remedy"
# Narrower than the message: each line cut at the last column but one.
"${tmux_[@]}" resize-window -t main -x 30 -y 20
wait_for "This one is 30 x 20."
expect_row 1 1 "Daywell needs a terminal of 8 "
expect_row 3 1 "Make the terminal larger, or  "
named_key C-c
wait_for_exit
expect_status 130
expect_terminal_restored
finish

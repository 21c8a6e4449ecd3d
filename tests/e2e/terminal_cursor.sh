#!/usr/bin/env bash
# The terminal's own cursor follows the place of input: at every wait for a
# key in a field it is visible and stands on the cell of the field's block (as
# the captured pane shows it), and on the results screen at the start of the
# "Press [SPACE]" line: the answer field, the sobriety date after a few keys
# and after a backspace; in an 80 x 30 terminal and in a larger one.
source "$(dirname "$0")/terminal_harness.bash"

# find_in_pane TEXT: "column,row" (from 0, as tmux counts) where TEXT first
# stands in the captured pane, counted in characters.
find_in_pane() {
    screen | python3 -c '
import sys
text = sys.argv[1]
for row, line in enumerate(sys.stdin.read().split("\n")):
    column = line.find(text)
    if column >= 0:
        print(f"{column},{row}")
        break
' "$1"
}

# expect_cursor_on TEXT WHERE: the cursor is visible, on the first character of TEXT.
expect_cursor_on() {
    local found cursor
    found=$(find_in_pane "$1")
    cursor=$(pane '#{cursor_x},#{cursor_y},#{cursor_flag}')
    if [[ -z $found ]]; then
        fail "$2: '$1' is not on the screen"
    elif [[ $cursor != "$found,1" ]]; then
        fail "$2: the cursor is at $cursor (x,y,visible), the block at $found"
    fi
}

block=$'\u2588'
for size in 80x30 100x40; do
    start_daywell --size "$size"
    wait_for_row 13 40 "$block"
    expect_cursor_on "$block" "$size, the answer"
    keys y
    wait_for_row 21 36 "$block"
    expect_cursor_on "$block" "$size, the sobriety date, empty"
    keys 03-2
    wait_for_row 21 36 "03-2$block"
    expect_cursor_on "$block" "$size, the sobriety date after four keys"
    named_key BSpace
    wait_for_row 21 36 "03-$block "
    expect_cursor_on "$block" "$size, the sobriety date after a backspace"
    keys 2 0-1991
    wait_for "Press [SPACE]"
    expect_cursor_on "Press [SPACE]" "$size, the results"
    named_key Escape
    wait_for_exit
    expect_status 0
    expect_terminal_restored
    stop_tmux
done
finish

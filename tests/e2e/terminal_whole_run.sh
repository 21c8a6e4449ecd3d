#!/usr/bin/env bash
# A whole run in the terminal: the title screen, "y", the sobriety date, the
# results screen checked row by row against the worked example (03-20-1991 on
# 06-15-1998), then Esc: exit status 0 and the terminal as it was.
source "$(dirname "$0")/terminal_harness.bash"

start_daywell
wait_for "Is this correct [y/n]?"
wait_for_row 13 40 $'\u2588'
expect_title_screen "$fixed_today" $'\u2588'
[[ $(pane '#{alternate_on}') == 1 ]] || fail "daywell does not use the alternate screen"
# The terminal's own cursor stands on the answer's block (tmux counts from 0).
[[ $(pane '#{cursor_x},#{cursor_y},#{cursor_flag}') == 39,12,1 ]] ||
    fail "the cursor is not on the answer's block: $(pane '#{cursor_x},#{cursor_y},#{cursor_flag}')"
expect_idle "waiting for the answer"

# Colours: the frame green, the texts cyan, on black.
coloured=$(screen_with_colours)
row1=$(sed -n 1p <<<"$coloured")
row3=$(sed -n 3p <<<"$coloured")
[[ $row1 == *$'\e[32m\u250C'* ]] || fail "the frame is not green: $(cat -v <<<"$row1" | cut -c1-60)"
[[ $row3 == *$'\e[36mWelcome'* ]] || fail "the heading is not cyan: $(cat -v <<<"$row3" | cut -c1-80)"
[[ $row1 == *$'\e[40m'* ]] || fail "the background is not black"

keys y
wait_for "Sobriety Date [mm-dd-yyyy]"
expect_row 13 39 $'\u2502y\u2502'
expect_row 17 33 "Please input your"
expect_row 19 28 "Sobriety Date [mm-dd-yyyy]"
expect_row 20 35 $'\u250C\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510'
expect_row 21 35 $'\u2502\u2588         \u2502'
expect_row 22 35 $'\u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2518'

# Backspace as the terminal sends it, and keys the field does not take.
keys 03-2
named_key BSpace
keys 2x
wait_for_row 21 36 $'03-2\u2588'
named_key BSpace
named_key Left F5 Enter Tab
keys 20-1991
wait_for "CONGRATULATIONS!"

rows=(
    "6:33:CONGRATULATIONS!"
    "8:29:You have been sober for"
    "10:24: 7 years, 2 months, and 27 days!"
    "12:22:That is a total of 2,645 days, or"
    "13:41:63,480 hours, or"
    "14:41:3,808,800 minutes, or"
    "15:41:228,528,000 seconds!"
    "17:36:Great Job!"
    "21:13:You are definitely keeping Sobriety as your daily Priority!"
    "24:15:Press [SPACE] for another date. Any other key to exit."
    $'28:19:One day at a time.  \u00A9 2026 the Daywell team.'
    "3:24:Welcome to the Daywell!"
)
for entry in "${rows[@]}"; do
    IFS=: read -r row column text <<<"$entry"
    expect_row "$row" "$column" "$text"
done
# Nothing else on the screen but the frame.
others=$(screen | sed -e '1d;30d;3d;6d;8d;10d;12d;13d;14d;15d;17d;21d;24d;28d' |
    grep -v $'^ \u2502 *\u2502$' || true)
[[ -z $others ]] || fail "unexpected rows on the results screen: $others"
# ink_of ROW TEXT: the foreground colour (its SGR parameters, or "default") in
# which the pane shows the first character of TEXT in row ROW.
ink_of() {
    screen_with_colours >"$work/coloured"
    python3 - "$work/coloured" "$1" "$2" <<'EOF'
import re
import sys

row = open(sys.argv[1], encoding="utf-8").read().split("\n")[int(sys.argv[2]) - 1]
plain, inks, ink = "", [], "default"
for part in re.split(r"(\x1b\[[0-9;:]*m)", row):
    sgr = re.fullmatch(r"\x1b\[([0-9;:]*)m", part)
    if not sgr:
        plain += part
        inks += [ink] * len(part)
        continue
    numbers = sgr.group(1).split(";") if sgr.group(1) else ["0"]
    at = 0
    while at < len(numbers):
        n = int(numbers[at] or 0)
        if n in (0, 39):
            ink = "default"
        elif 30 <= n <= 37 or 90 <= n <= 97:
            ink = str(n)
        elif n == 38:
            length = 3 if numbers[at + 1] == "5" else 5
            ink = ";".join(numbers[at:at + length])
            at += length - 1
        elif n == 48:
            at += 2 if numbers[at + 1] == "5" else 4
        at += 1
found = plain.find(sys.argv[3])
print(inks[found] if found >= 0 else "absent")
EOF
}
[[ $(ink_of 24 Press) == 32 ]] || fail "the prompt is not green: $(ink_of 24 Press)"
[[ $(ink_of 6 CONGRATULATIONS!) == 36 ]] || fail "row 6 is not cyan: $(ink_of 6 CONGRATULATIONS!)"

named_key Escape
wait_for_exit
expect_status 0
expect_terminal_restored
finish

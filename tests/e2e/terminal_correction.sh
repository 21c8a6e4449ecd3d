#!/usr/bin/env bash
# Correcting today's date in the terminal: the typed date shows on the next
# title screen and is the today of the calculation; a date the clock refuses
# beeps and changes nothing; after SPACE the correction is still in force (it
# lives in the process: the machine's clock is never written).
source "$(dirname "$0")/terminal_harness.bash"

start_daywell
wait_for_row 13 40 $'\u2588'
keys n
wait_for "Please input today's date:"
expect_row 6 22 "Please input today's date:"
expect_row 8 35 $'\u2502\u2588         \u2502'
keys 12/31-1999
wait_for_row 13 40 $'\u2588'
wait_for_row 8 36 "12-31-1999"
expect_title_screen "12-31-1999" $'\u2588'

# Refused by the clock: month 13. A beep, and the title shows the date as it was.
keys n 13-01-1999
wait_for_row 8 36 "12-31-1999"
wait_for_row 13 40 $'\u2588'
expect_title_screen "12-31-1999" $'\u2588'
[[ $(bells) == 1 ]] || fail "a refused date rang $(bells) bells, expected 1"

# The corrected today is the one the span is computed to.
keys y 03-20-1991
wait_for "CONGRATULATIONS!"
days=$((($(date -u -d 1999-12-31 +%s) - $(date -u -d 1991-03-20 +%s)) / 86400 + 1))
expect_row 12 22 "That is a total of $(grouped "$days") days, or"

named_key Space
wait_for_row 13 40 $'\u2588'
expect_title_screen "12-31-1999" $'\u2588'

keys y 03-20-1991
wait_for "CONGRATULATIONS!"
keys q
wait_for_exit
expect_status 0
expect_terminal_restored
finish

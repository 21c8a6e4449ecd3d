#!/usr/bin/env bash
# The real program in the terminal under a machine's clock of 2150: "y" on
# its date rings the bell and asks again, and only a corrected today reaches
# the results. A remembered date's file that --print would refuse (a planted
# symbolic link) is not read: the interactive program never looks at it.
source "$(dirname "$0")/terminal_harness.bash"

fixed_time="2150-06-15 10:00:00"
config=$work/config
mkdir -p "$config/daywell"
ln -s /nonexistent "$config/daywell/sobriety-date"

start_daywell --env XDG_CONFIG_HOME="$config"
wait_for_row 13 40 $'\u2588'
expect_title_screen "06-15-2150" $'\u2588'
keys y
for ((tries = 0; tries < 100 && $(bells) < 1; tries++)); do sleep 0.1; done
[[ $(bells) == 1 ]] || fail "'y' on a 2150 clock rang $(bells) bells, expected 1"
wait_for_row 13 40 $'\u2588'
expect_title_screen "06-15-2150" $'\u2588'

keys n 06-15-1998
wait_for_row 8 36 "06-15-1998"
wait_for_row 13 40 $'\u2588'
keys y 03-20-1991
wait_for "CONGRATULATIONS!"
expect_row 12 22 "That is a total of 2,645 days, or"
[[ $(bells) == 1 ]] || fail "the run rang $(bells) bells, expected 1"
keys q
wait_for_exit
expect_status 0
expect_terminal_restored
[[ -L $config/daywell/sobriety-date ]] || fail "the planted link was touched"
finish

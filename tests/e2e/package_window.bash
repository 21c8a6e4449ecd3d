# Run by package_root.sh inside the root the package is installed in, with
# DAYWELL the installed program: daywell --window opens through the installed
# window module and SDL, shows the title screen and, after "y" and a date, the
# results screen, pixel for pixel those of the headless program at scale 2,
# and Esc ends it with status 0 and nothing on standard error.
source "$(dirname "${BASH_SOURCE[0]}")/window_harness.bash"

start_display 1280x1024
start_daywell

expect_screen installed-title "" 2
xdotool type --delay 20 "y03-20-1991"
expect_screen installed-results "y03-20-1991" 2

xdotool key Escape
wait_exit
[[ $status == 0 ]] || fail "Esc on the results screen: exit status $status, expected 0"
[[ ! -s $work/err ]] || fail "daywell wrote on standard error: $(cat "$work/err")"
finish

#!/usr/bin/env bash
# Terminating signals end the window's run in its orderly way, at once, with
# 128 + the signal's number: SIGTERM while daywell waits for a key, SIGINT
# while the tone of a rejected date sounds, SIGHUP on the results screen.
source "$(dirname "$0")/window_harness.bash"

start_display 1280x1024

start_daywell
expect_screen title "" 2
kill -TERM "$daywell_pid"
wait_exit
[[ $status == 143 ]] || fail "SIGTERM at the title screen: exit status $status, expected 143"

start_daywell SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/tone.raw"
xdotool type --delay 20 "y13-45-200"
expect_screen date-before-the-tone "y13-45-200" 2
# The last digit starts the tone; the signal comes as soon as it sounds.
xdotool type "0"
tries=0
until [[ -s $work/tone.raw ]] || ((tries >= 500)); do
    sleep 0.01
    tries=$((tries + 1))
done
[[ -s $work/tone.raw ]] || fail "the tone did not start"
kill -INT "$daywell_pid"
wait_exit
[[ $status == 130 ]] || fail "SIGINT during the tone: exit status $status, expected 130"
# The whole tone is 11856 samples at 48 kHz; the signal cut it short.
sounding=$("${check[@]}" sounding "$work/tone.raw")
((sounding < 11856)) || fail "the tone sounded on after SIGINT ($sounding samples)"
echo "tone cut short after $sounding samples"

start_daywell
xdotool type --delay 20 "y03-20-1991"
expect_screen results "y03-20-1991" 2
kill -HUP "$daywell_pid"
wait_exit
[[ $status == 129 ]] || fail "SIGHUP on the results screen: exit status $status, expected 129"

if xdotool search --name '^Daywell$' >/dev/null 2>&1; then
    fail "a window is still there after daywell ended"
fi
finish

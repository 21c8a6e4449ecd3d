#!/usr/bin/env bash
# The tone of a rejected date, recorded by SDL's disk audio driver: 800 Hz
# within 1% for 0.247 s within 10 ms. A key typed while it sounds is kept: it
# answers the title screen that follows. Without a sound device the beep is
# silent, and daywell says so in one line of its own, none of the sound
# library's.
source "$(dirname "$0")/window_harness.bash"

start_display 1280x1024
# The window opens its sound at 48 kHz, signed 16-bit, one channel.
start_daywell SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/tone.raw"

# Month 13 is rejected: the tone, then the title screen again. The last "y"
# goes in while the tone sounds.
xdotool type --delay 20 "y13-45-2000y"
expect_screen typed-during-the-tone "y13-45-2000y" 2

close_window
wait_exit
[[ $status == 0 ]] || fail "closing the window: exit status $status, expected 0"

if [[ ! -s $work/tone.raw ]]; then
    fail "no sound was recorded"
elif ! "${check[@]}" tone "$work/tone.raw" 48000; then
    fail "the tone is not 800 Hz for 0.247 s"
fi

# ALSA with a card that is not there, as on a machine without sound.
start_daywell SDL_AUDIODRIVER=alsa AUDIODEV=hw:99
xdotool type --delay 20 "y13-45-2000y"
expect_screen silent-beep "y13-45-2000y" 2
close_window
wait_exit
[[ $status == 0 ]] || fail "without sound: exit status $status, expected 0"
said=$(cat "$work/err")
if [[ $(wc -l <"$work/err") != 1 || $said != "daywell: no sound, the beep is silent: "* ]]; then
    fail "without sound, standard error says: $said"
fi
echo "without sound: $said"

# A sound driver named with a terminal's escape sequence in it: SDL's words
# quote the name, which is shown with its control characters escaped.
start_daywell SDL_AUDIODRIVER=$'none\e]0;owned\a'
xdotool type --delay 20 "y13-45-2000y"
expect_screen silent-beep "y13-45-2000y" 2
close_window
wait_exit
said=$(cat "$work/err")
[[ $status == 0 && $said == "daywell: no sound, the beep is silent: "*'none\x1B]0;owned\x07'* ]] ||
    fail "a driver's name with escapes: status $status, standard error says: $(cat -v "$work/err")"
finish

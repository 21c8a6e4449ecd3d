#!/usr/bin/env bash
# Whole runs of `daywell --line`, the keys typed one at a time into a pipe: the
# exact lines written, in order; no byte of ESC in them, and the bell only on a
# terminal; and the same path as the same keys take in the headless driver
# (daywell-snap): as many keyboard waits, the same ending, as many bells as
# beeps. Today is fixed with faketime; daywell runs without the privilege to
# set the machine's clock.
set -euo pipefail
# The checks below read their expected lines from a pipe: run in this shell,
# so that the failures they count are this script's.
shopt -s lastpipe

: "${DAYWELL:?the path of the daywell binary}"
: "${DAYWELL_SNAP:?the path of the daywell-snap binary}"
export TZ=UTC LC_ALL=C.UTF-8

here=$(dirname "${BASH_SOURCE[0]}")
source "$here/common.bash"
work_folder
find_libfaketime libfaketime.so.1

# The screens as lines: the title screen on `today` (the credit line's circled
# c as the sign in UTF-8, as "(c)" in plain ASCII), the sobriety prompt after
# the answer, and the results for 03-20-1991 on 06-15-1998.
credit_c="©"
title() {
    printf '%s\n' "Welcome to the Daywell!" "Today is:" "$1" "Is this correct [y/n]?" \
        "One day at a time.  $credit_c 2026 the Daywell team."
}
prompt() {
    printf '%s\n' "$1" "Please input your" "Sobriety Date [mm-dd-yyyy]"
}
results() {
    printf '%s\n' "Welcome to the Daywell!" "CONGRATULATIONS!" "You have been sober for" "$1" \
        "That is a total of $2 days, or" "$3 hours, or" "$4 minutes, or" "$5 seconds!" \
        "Great Job!" "You are definitely keeping Sobriety as your daily Priority!" \
        "Press [SPACE] for another date. Any other key to exit." \
        "One day at a time.  $credit_c 2026 the Daywell team."
}
results_1991() {
    results "7 years, 2 months, and 27 days!" 2,645 63,480 3,808,800 228,528,000
}
# keys TEXT: each key of TEXT said once as it is typed, one line each.
keys() {
    local text=$1 at
    for ((at = 0; at < ${#text}; at++)); do
        printf '%s\n' "${text:at:1}"
    done
}
# field TEXT: a field of ten typed to its end: each key but the last, which
# ends the field, then the whole field once.
field() {
    keys "${1:0:9}"
    printf '%s\n' "$1"
}

# check NAME TODAY KEYS [LOCALE]: runs the keys through daywell --line (in
# LOCALE, C.UTF-8 by default) and daywell-snap and compares with the lines on
# standard input. The run ends with status $want_status (0 unless set) and says
# $want_said on standard error (nothing unless set).
want_status=0
want_said=""
check() {
    local name=$1 today=$2 keys=$3 locale=${4:-C.UTF-8} run=$work/$1
    cat >"$work/$name.expected"
    "${unprivileged[@]}" "$DAYWELL_SNAP" --today "$today" --keys "$keys" --out "$run.snap" >/dev/null
    local faketime="${today:6:4}-${today:0:2}-${today:3:2} 12:00:00"
    local out tty_out
    for out in file tty; do
        tty_out=()
        [[ $out == tty ]] && tty_out=(--tty-out)
        python3 "$here/line_run.py" --keys "$keys" --out "$run.$out" "${tty_out[@]}" \
            -- env LC_ALL="$locale" LD_PRELOAD="$libfaketime" FAKETIME="@$faketime" \
            "${unprivileged[@]}" "$DAYWELL" --line
    done
    local snap_screens snap_ended snap_beeps
    snap_screens=$(awk '$1 == "screens" { print $2 }' "$run.snap/exit.txt")
    snap_ended=$(awk '$1 == "ended" { print $2 }' "$run.snap/exit.txt")
    snap_beeps=$(awk '$1 == "beeps" { print $2 }' "$run.snap/exit.txt")
    for out in file tty; do
        grep -qx "status $want_status" "$run.$out/exit.txt" ||
            fail "$name ($out): $(grep status "$run.$out/exit.txt"), expected $want_status: $(cat "$run.$out/stderr")"
        grep -qx "screens $snap_screens" "$run.$out/exit.txt" ||
            fail "$name ($out): $(grep screens "$run.$out/exit.txt") waits, daywell-snap $snap_screens"
        grep -qx "ended $snap_ended" "$run.$out/exit.txt" ||
            fail "$name ($out): $(grep ended "$run.$out/exit.txt"), daywell-snap $snap_ended"
        [[ $(cat "$run.$out/stderr") == "$want_said" ]] ||
            fail "$name ($out): standard error: $(cat "$run.$out/stderr")"
        if LC_ALL=C grep -q $'\x1b' "$run.$out/stdout"; then
            fail "$name ($out): an ESC byte was written"
        fi
    done
    local bells
    bells=$(tr -cd '\a' <"$run.tty/stdout" | wc -c)
    ((bells == snap_beeps)) || fail "$name: $bells bells on the terminal, daywell-snap beeped $snap_beeps times"
    if LC_ALL=C grep -q $'\a' "$run.file/stdout"; then
        fail "$name: a bell was written into a file"
    fi
    tr -d '\a' <"$run.tty/stdout" >"$run.tty/lines"
    for out in file tty; do
        local written=$run.file/stdout
        [[ $out == tty ]] && written=$run.tty/lines
        if ! cmp -s "$work/$name.expected" "$written"; then
            fail "$name ($out): the lines differ (expected, then written):"
            diff "$work/$name.expected" "$written" >&2 || true
        fi
    done
}

# The date confirmed; Esc on the results.
{ title 06-15-1998; prompt y; field 03-20-1991; results_1991; } |
    check confirm 06-15-1998 "y03-20-1991{esc}"

# In plain ASCII the circled c of the credit line is "(c)".
credit_c="(c)"
{ title 06-15-1998; prompt y; field 03-20-1991; results_1991; } |
    check ascii 06-15-1998 "y03-20-1991{esc}" C
credit_c="©"

# Today's date corrected, then confirmed: the title again with the new date,
# the whole field said first, then the rows it changed; a key other than SPACE
# ends it.
{
    title 06-15-1998
    echo n
    echo "Please input today's date:"
    field 12-22-2026
    echo "Today is:"
    prompt y
    field 03-20-1991
    results "35 years, 9 months, and 3 days!" 13,062 313,488 18,809,280 1,128,556,800
} | check correct 06-15-1998 "n12-22-2026y03-20-1991q"

# February 30th is rejected: the whole date and why as the beep sounds, and the
# title screen read anew.
{
    title 06-15-1998
    prompt y
    field 02-30-1991
    echo "02-30-1991 cannot be used: February 1991 has no day 30."
    title 06-15-1998
    prompt y
    field 03-20-1991
    results_1991
} | check rejected 06-15-1998 "y02-30-1991y03-20-1991{esc}"

# A year before 1900: the same, with its own reason.
{
    title 06-15-1998
    prompt y
    field 03-20-1899
    echo "03-20-1899 cannot be used: it is before 1900."
    title 06-15-1998
    prompt y
    field 03-20-1991
    results_1991
} | check before_1900 06-15-1998 "y03-20-1899y03-20-1991{esc}"

# A sobriety date after today: no beep, why, then the title screen anew.
{
    title 06-15-1998
    prompt y
    field 06-16-1998
    echo "06-16-1998 cannot be used: it is after today."
    title 06-15-1998
    prompt y
    field 03-20-1991
    results_1991
} | check negative 06-15-1998 "y06-16-1998y03-20-1991{esc}"

# SPACE on the results starts over.
{
    title 06-15-1998
    prompt y
    field 03-20-1991
    results_1991
    title 06-15-1998
    prompt y
    field 01-01-1900
    results "98 years, 5 months, and 15 days!" 35,960 863,040 51,782,400 3,106,944,000
} | check again 06-15-1998 "y03-20-1991{space}y01-01-1900{esc}"

# Keys the fields ignore are written as typed, one without a character by its
# name, and at the title's answer the question follows again; Backspace says
# what is left, an emptied field as an empty line, and is written by its name
# when the field is empty already; F1 on the results ends it.
{
    title 06-15-1998
    printf '%s\n' x "Is this correct [y/n]?" "[Tab]" "Is this correct [y/n]?" \
        "[Enter]" "Is this correct [y/n]?"
    prompt y
    echo 0
    echo
    echo "[Backspace]"
    echo "[F1]"
    keys 03-
    echo 03
    keys -20-199
    echo 03-20-1991
    results_1991
} | check edited 06-15-1998 "x{tab}{enter}y0{bs}{bs}{f1}03-{bs}-20-1991{f1}"

# Answers the title screen refuses, an accepted character or an ignored one:
# each written as typed, then the question again.
{
    title 06-15-1998
    printf '%s\n' 1 "Is this correct [y/n]?" x "Is this correct [y/n]?" q "Is this correct [y/n]?"
    prompt y
    field 03-20-1991
    results_1991
} | check refused_answers 06-15-1998 "1xqy03-20-1991{esc}"

# Dates that do not exist are refused for their month or day, before any test
# of their year: after today, or before 1900.
{
    title 06-15-1998
    prompt y
    field 99-99-9999
    echo "99-99-9999 cannot be used: there is no month 99."
    title 06-15-1998
    prompt y
    field 00-00-0000
    echo "00-00-0000 cannot be used: there is no month 0."
    title 06-15-1998
    prompt y
    field 02-30-2001
    echo "02-30-2001 cannot be used: February 2001 has no day 30."
    title 06-15-1998
    prompt y
    field 04-31-1899
    echo "04-31-1899 cannot be used: April 1899 has no day 31."
    title 06-15-1998
    prompt y
    field 03-20-1991
    results_1991
} | check basic_fault 06-15-1998 "y99-99-9999y00-00-0000y02-30-2001y04-31-1899y03-20-1991{esc}"

# The end of input: a date the clock cannot hold is said whole with why as the
# beep sounds, and the question comes back; the input ends in the middle of the
# sobriety date, which the run says, with status 1.
want_status=1
want_said="daywell: the input ended before the sobriety date was given"
{
    title 06-15-1998
    echo n
    echo "Please input today's date:"
    field 02-29-1999
    echo "02-29-1999 cannot be used: February 1999 has no day 29."
    echo "Today is:"
    echo 06-15-1998
    prompt y
    keys 03-2
} | check end_of_input 06-15-1998 "n02-29-1999y03-2"
want_status=0
want_said=""

# A year the clock cannot hold, typed as today's date.
{
    title 06-15-1998
    echo n
    echo "Please input today's date:"
    field 01-01-1979
    echo "01-01-1979 cannot be used: it is not from 1980 to 2099."
    echo "Today is:"
    echo 06-15-1998
    prompt y
    field 03-20-1991
    results_1991
} | check clock_year 06-15-1998 "n01-01-1979y03-20-1991{esc}"

finish

#!/usr/bin/env bash
# `daywell --print DATE` as a shell sees it: the answer on standard output, a
# one-line message on standard error for a date it cannot use, and the exit
# statuses. Today's date is fixed with faketime; the program runs
# without the privilege to set the machine's clock.
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
export TZ=UTC

source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
work_folder
find_libfaketime libfaketime.so.1

# run TODAY ARGS...: runs daywell with TODAY (YYYY-MM-DD) as the clock's date;
# leaves the outputs in $work/out and $work/err and the exit status in $status.
status=0
run() {
    local today=$1
    shift
    set +e
    env LD_PRELOAD="$libfaketime" FAKETIME="@$today 12:00:00" \
        "${unprivileged[@]}" "$DAYWELL" "$@" >"$work/out" 2>"$work/err"
    status=$?
    set -e
}

# Each check runs in this shell (never at the end of a pipe) so that its
# failures are counted.
expect_answer() {  # TODAY SOBRIETY [OPTIONS...], then the expected lines on stdin
    local today=$1 sobriety=$2 lines
    shift 2
    cat >"$work/want"
    lines=$(wc -l <"$work/want")
    run "$today" --print "$sobriety" "$@"
    [[ $status -eq 0 ]] || fail "--print $sobriety on $today: status $status, want 0"
    [[ ! -s $work/err ]] || fail "--print $sobriety on $today wrote to stderr: $(cat "$work/err")"
    # The lines given: all of the answer, or the results screen's nine lines
    # before the milestones (which print_forms.sh checks).
    head -n "$lines" "$work/out" >"$work/got"
    if ! cmp -s "$work/want" "$work/got"; then
        fail "--print $sobriety on $today printed:"$'\n'"$(diff "$work/want" "$work/got" || true)"
    fi
}

expect_rejected() {  # TODAY SOBRIETY
    local today=$1 sobriety=$2
    run "$today" --print "$sobriety"
    [[ $status -eq 2 ]] || fail "--print '$sobriety' on $today: status $status, want 2"
    [[ ! -s $work/out ]] || fail "--print '$sobriety' on $today wrote to stdout: $(cat "$work/out")"
    local lines
    lines=$(wc -l <"$work/err")
    [[ $lines -eq 1 ]] || fail "--print '$sobriety' on $today: $lines lines on stderr, want 1"
    grep -q '[[:alnum:]]' "$work/err" || fail "--print '$sobriety' on $today: empty message"
}

# The clock under faketime really shows the fixed date to the program.
expect_answer 1998-06-15 03-20-1991 <<'EOF'
CONGRATULATIONS!
You have been sober for
7 years, 2 months, and 27 days!
That is a total of 2,645 days, or
63,480 hours, or
3,808,800 minutes, or
228,528,000 seconds!
Great Job!
You are definitely keeping Sobriety as your daily Priority!

Next milestones:
8 years on 03-19-1999, in 277 days
5,000 days on 11-25-2004, in 2,355 days
EOF
[[ $(wc -l <"$work/out") -eq 13 ]] || fail "--print 03-20-1991 on 1998-06-15: $(wc -l <"$work/out") lines, want 13"

# The same date in ISO 8601, and with --today instead of the clock.
cp "$work/want" "$work/readme"
expect_answer 1998-06-15 1991-03-20 <"$work/readme"
expect_answer 2026-12-22 1991-03-20 --today 1998-06-15 <"$work/readme"
expect_answer 2026-12-22 03-20-1991 --today=06-15-1998 <"$work/readme"

# answer SPAN DAYS HOURS MINUTES SECONDS: the nine lines of an answer.
answer() {
    printf '%s\n' "CONGRATULATIONS!" "You have been sober for" "$1!" \
        "That is a total of $2, or" "$3 hours, or" "$4 minutes, or" "$5 seconds!" \
        "Great Job!" "You are definitely keeping Sobriety as your daily Priority!"
}

# The sobriety date itself is day 1; any of the field's separators will do.
# A count of one is written in the singular.
for sobriety in 06-15-1998 06/15/1998 '06\15\1998' 06Y15n1998 1998-06-15; do
    expect_answer 1998-06-15 "$sobriety" < <(answer "0 years, 0 months, and 1 day" "1 day" 24 1,440 86,400)
done
expect_answer 1998-06-15 06-15-1997 < <(answer "1 year, 0 months, and 1 day" "366 days" 8,784 527,040 31,622,400)
expect_answer 1998-06-15 05-15-1998 < <(answer "0 years, 1 month, and 1 day" "32 days" 768 46,080 2,764,800)

# A leap day today, in a century year that is a leap year.
expect_answer 2000-02-29 02-29-1996 \
    < <(answer "4 years, 0 months, and 1 day" "1,462 days" 35,088 2,105,280 126,316,800)

# The earliest sobriety date on the last day the dates allow: the seconds pass 32 bits.
expect_answer 2099-12-31 01-01-1900 \
    < <(answer "199 years, 11 months, and 31 days" "73,049 days" 1,753,176 105,190,560 6,311,433,600)

# Dates it cannot use: not ten of the field's characters, not a date the
# checks accept, or after today (also the very next day).
for sobriety in 03-20-199 03-20-19911 '' 03-20-199x '03 20 1991' 03.20.1991 \
    13-01-1990 00-10-1990 04-31-1990 02-29-1900 12-31-1899 05-01-199N \
    06-16-1998 06-20-1998 07-01-1998 01-01-1999; do
    expect_rejected 1998-06-15 "$sobriety"
done
expect_rejected 1998-06-30 07-01-1998
expect_rejected 1996-02-28 02-29-1996
for sobriety in 1991-3-20 1991-02-30 1899-12-31 '1991-03-20 ' 1998-06-16 +991-03-20; do
    expect_rejected 1998-06-15 "$sobriety"
    grep -q 'YYYY-MM-DD or MM-DD-YYYY' "$work/err" || fail "'$sobriety': the message names no forms"
done

# Why, in the words the line dialogue says it in, the most basic fault first:
# a month or day that does not exist before a year out of range. TODAY|DATE|WHY
reasons=(
    "1998-06-15|02-30-1991|February 1991 has no day 30"
    "1998-06-15|1991-02-30|February 1991 has no day 30"
    "1998-06-15|99-99-9999|there is no month 99"
    "1998-06-15|00-00-0000|there is no month 0"
    "1998-06-15|2001-02-29|February 2001 has no day 29"
    "1998-06-15|1899-13-01|there is no month 13"
    "1998-06-15|1998-06-16|it is after today"
    "1998-06-15|01-01-1999|it is after today"
    "1998-06-15|1899-12-31|it is before 1900"
    "1998-06-15|03-20-199|it is not 10 characters long"
    "1998-06-15|NN-20-1991|it is not a date"
    "1996-02-28|02-29-1996|it is after today"
)
for reason in "${reasons[@]}"; do
    IFS='|' read -r today sobriety why <<<"$reason"
    run "$today" --print "$sobriety"
    want="daywell: '$sobriety' cannot be used: $why. Give a real date from 1900-01-01 to today ($today), as YYYY-MM-DD or MM-DD-YYYY."
    [[ $status -eq 2 && $(cat "$work/err") == "$want" ]] ||
        fail "--print '$sobriety' on $today: status $status, said '$(cat "$work/err")', want '$want'"
done

# A machine's clock outside the years 1980 to 2099 gives no answer: not for a
# date it would allow (01-01-2100 under a 2150 clock), and no total cut short.
for today in 2150-06-15 2100-01-01 1979-12-31 1970-01-01; do
    for sobriety in 01-01-2100 03-20-1991; do
        expect_rejected "$today" "$sobriety"
        grep -q "today's date $today is outside the years 1980 to 2099" "$work/err" ||
            fail "a clock of $today: the message is '$(cat "$work/err")'"
    done
done

run 1998-06-15 --help
[[ $status -eq 0 ]] || fail "--help: status $status, want 0"
grep -q '^Usage: daywell' "$work/out" || fail "--help: no usage on stdout"
grep -q -- '--print DATE' "$work/out" || fail "--help does not mention --print"
[[ ! -s $work/err ]] || fail "--help wrote to stderr"

run 1998-06-15 --version
version=$(sed -n 's/^project(daywell VERSION \([0-9.]*\).*/\1/p' "${DAYWELL_SOURCE_DIR:-.}/CMakeLists.txt")
[[ $status -eq 0 ]] || fail "--version: status $status, want 0"
if [[ -n $version ]]; then
    [[ $(head -n1 "$work/out") == "daywell $version" ]] || fail "--version printed '$(cat "$work/out")'"
else
    head -n1 "$work/out" | grep -qx 'daywell [0-9][0-9.]*' || fail "--version printed '$(cat "$work/out")'"
fi
grep -q '^License GPLv2+' "$work/out" || fail "--version names no licence"
grep -q 'NO WARRANTY' "$work/out" || fail "--version says nothing of the warranty"

for args in --bogus -x '--print' '--print 03-20-1991 --terminal'; do
    # shellcheck disable=SC2086  # the words of each case are meant to split
    run 1998-06-15 $args
    [[ $status -eq 2 ]] || fail "daywell $args: status $status, want 2"
    [[ ! -s $work/out ]] || fail "daywell $args wrote to stdout"
    [[ -s $work/err ]] || fail "daywell $args: no message on stderr"
done

if [[ $failures -gt 0 ]]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "print mode: all checks passed"

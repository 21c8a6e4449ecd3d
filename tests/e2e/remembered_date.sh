#!/usr/bin/env bash
# The remembered sobriety date: `--remember DATE`, `--print` without a date,
# `--forget`, in $XDG_CONFIG_HOME/daywell/ or ~/.config/daywell/. The file is
# 0600 in a 0700 folder and written whole or not at all; a corrupt, foreign
# or unreadable file, a read-only folder, a full disk (a small tmpfs in a
# mount namespace of its own), a planted symbolic link and a folder or file
# someone else owns or can write each give an error naming it, and leave
# everything as it was.
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
export TZ=UTC

source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
work_folder

# Without the clock's privilege and, as root, without the power to pass over
# file permissions, so that a read-only folder is read-only.
if setpriv --bounding-set -sys_time,-dac_override,-dac_read_search,-fowner -- true 2>/dev/null; then
    run_prefix=(setpriv --bounding-set -sys_time,-dac_override,-dac_read_search,-fowner --)
fi

expect_error() {  # STATUS PATTERN WHAT: that status, nothing on stdout, one line naming PATTERN
    expect "$1" "$3"
    [[ ! -s $work/out ]] || fail "$3: wrote to stdout"
    [[ $(wc -l <"$work/err") -eq 1 ]] || fail "$3: $(wc -l <"$work/err") lines on stderr"
    grep -q -- "$2" "$work/err" || fail "$3: the message '$(cat "$work/err")' lacks '$2'"
}
mode_of() { stat -c '%a' "$1"; }
no_temporary_files() {  # FOLDER WHAT
    local left
    left=$(find "$1" \( -name '.sobriety-date.*' -o -name '.daywell-*' \) | wc -l)
    [[ $left -eq 0 ]] || fail "$2: $left temporary files left in $1"
}

export HOME=$work/home
mkdir -p "$HOME"
unset XDG_CONFIG_HOME
file=$HOME/.config/daywell/sobriety-date
readme_line="7 years, 2 months, 27 days (2,645 days); next: 8 years on 03-19-1999, in 277 days"

# 1. Nothing remembered: --print says how to remember a date; nothing is made.
run --print --today 1998-06-15
expect_error 2 'daywell --remember' "--print with nothing remembered"
[[ ! -e $HOME/.config ]] || fail "--print with nothing remembered made $HOME/.config"

# 2. Remember, under ~/.config (XDG_CONFIG_HOME unset, then relative).
run --remember 03-20-1991 --today 1998-06-15
expect 0 "--remember 03-20-1991"
[[ -f $file ]] || fail "--remember wrote no $file"
[[ $(mode_of "$file") == 600 && $(mode_of "$(dirname "$file")") == 700 ]] ||
    fail "modes: file $(mode_of "$file"), folder $(mode_of "$(dirname "$file")")"
[[ $(cat "$file") == $'daywell sobriety date\n1991-03-20' ]] || fail "the file holds '$(cat "$file")'"
no_temporary_files "$(dirname "$file")" "--remember"
run --print --today 1998-06-15 --format=line
expect 0 "--print with the remembered date"
[[ $(cat "$work/out") == "$readme_line" ]] || fail "--print with the remembered date: '$(cat "$work/out")'"
XDG_CONFIG_HOME=relative run --print --today 1998-06-15 --format=days
[[ $status -eq 0 && $(cat "$work/out") == 2645 ]] || fail "a relative XDG_CONFIG_HOME is not passed over for ~/.config"
# A date given still wins over the remembered one; a new date replaces it.
run --print 1998-06-15 --today 1998-06-15 --format=days
[[ $(cat "$work/out") == 1 ]] || fail "a date given did not win over the remembered one"
run --remember 1998-01-01 --today 1998-06-15
expect 0 "--remember over a remembered date"
[[ $(tail -n1 "$file") == 1998-01-01 ]] || fail "the new date did not replace the old: '$(cat "$file")'"
# Dates that cannot be used are not remembered.
for bad in 1998-06-16 13-01-1990 1899-12-31 x; do
    run --remember "$bad" --today 1998-06-15
    expect_error 2 "YYYY-MM-DD" "--remember $bad"
    [[ $(tail -n1 "$file") == 1998-01-01 ]] || fail "--remember $bad changed the file"
done

# 3. XDG_CONFIG_HOME, made when missing.
export XDG_CONFIG_HOME=$work/xdg
xfile=$XDG_CONFIG_HOME/daywell/sobriety-date
run --remember 1991-03-20 --today 1998-06-15
expect 0 "--remember under XDG_CONFIG_HOME"
[[ $(tail -n1 "$xfile") == 1991-03-20 && $(mode_of "$XDG_CONFIG_HOME") == 700 ]] ||
    fail "under XDG_CONFIG_HOME: '$(cat "$xfile" 2>/dev/null)', folder mode $(mode_of "$XDG_CONFIG_HOME")"

# 4. Forget: the file goes; forgetting again is fine.
run --forget
expect 0 "--forget"
[[ ! -e $xfile ]] || fail "--forget left $xfile"
run --forget
expect 0 "--forget with nothing remembered"
run --print --today 1998-06-15
expect_error 2 'daywell --remember' "--print after --forget"

# 5. Corrupt, foreign, empty and unreadable files: an error naming the file,
# and the file left as it is.
for content in $'daywell sobriety date\n1991-02-30\n' $'daywell sobriety date\n1991-03-2' '' \
    $'[core]\n\teditor = vi\n' $'daywell sobriety date\n1991-03-20\nmore\n'; do
    printf '%s' "$content" >"$xfile"
    cp "$xfile" "$work/before"
    run --print --today 1998-06-15
    expect_error 1 "$xfile" "--print with a file holding '$content'"
    grep -q 'does not hold a date Daywell remembered' "$work/err" || fail "corrupt file: '$(cat "$work/err")'"
    run --remember 1991-03-20 --today 1998-06-15
    expect_error 1 "$xfile" "--remember over a file holding '$content'"
    cmp -s "$xfile" "$work/before" || fail "--remember overwrote a file holding '$content'"
done
# A folder at the file's name: advice that works (--forget cannot remove it),
# and the folder left as it is by each of them.
rm -f "$xfile"
mkdir "$xfile"
touch "$xfile/kept"
for args in "--print --today 1998-06-15" "--remember 1991-03-20 --today 1998-06-15" "--forget"; do
    # shellcheck disable=SC2086  # the words of each case are meant to split
    run $args
    expect_error 1 "$xfile' is a folder" "$args with a folder at the file's name"
    grep -q 'rm -r' "$work/err" && ! grep -q -- '--forget' "$work/err" ||
        fail "$args with a folder at the file's name: advice '$(cat "$work/err")'"
    [[ -e $xfile/kept ]] || fail "$args took the folder at the file's name away"
done
rm -r "$xfile"
if [[ ${run_prefix[*]} == *dac_override* || $(id -u) -ne 0 ]]; then
    printf 'daywell sobriety date\n1991-03-20\n' >"$xfile"
    chmod 000 "$xfile"
    run --print --today 1998-06-15
    expect_error 1 "$xfile': Permission denied" "--print with an unreadable file"
    run --remember 1991-03-20 --today 1998-06-15
    expect_error 1 "$xfile': Permission denied" "--remember over an unreadable file"
    chmod 600 "$xfile"

    # 6. A read-only folder: the old date stays, nothing is left behind.
    chmod 500 "$XDG_CONFIG_HOME/daywell"
    run --remember 2000-01-01 --today 2001-01-01
    expect_error 1 "Permission denied" "--remember in a read-only folder"
    grep -q "$XDG_CONFIG_HOME/daywell" "$work/err" || fail "read-only folder: the folder is not named"
    run --forget
    expect_error 1 "$xfile" "--forget in a read-only folder"
    chmod 700 "$XDG_CONFIG_HOME/daywell"
    [[ $(tail -n1 "$xfile") == 1991-03-20 ]] || fail "the read-only folder's file changed"
    no_temporary_files "$XDG_CONFIG_HOME" "a read-only folder"
else
    echo "remembered_date: cannot drop the power over permissions; skipping the read-only cases" >&2
fi

# 7. A symbolic link planted in place of the file is not followed: not read,
# not written through, not replaced; --forget takes the link away alone.
elsewhere=$work/elsewhere
printf 'daywell sobriety date\n1985-05-05\n' >"$elsewhere"
cp "$elsewhere" "$work/elsewhere.before"
rm -f "$xfile"
ln -s "$elsewhere" "$xfile"
run --print --today 1998-06-15
expect_error 1 "symbolic link" "--print through a planted link"
run --remember 1991-03-20 --today 1998-06-15
expect_error 1 "$xfile" "--remember over a planted link"
[[ -L $xfile ]] && cmp -s "$elsewhere" "$work/elsewhere.before" || fail "the planted link was followed or replaced"
run --forget
expect 0 "--forget of a planted link"
[[ ! -e $xfile && ! -L $xfile ]] && cmp -s "$elsewhere" "$work/elsewhere.before" ||
    fail "--forget did not take the link alone away"
# A link in place of the folder is not followed either.
mkdir "$work/other"
rm -rf "${XDG_CONFIG_HOME:?}/daywell"
ln -s "$work/other" "$XDG_CONFIG_HOME/daywell"
run --remember 1991-03-20 --today 1998-06-15
expect_error 1 "symbolic link" "--remember through a planted folder link"
[[ -z $(ls -A "$work/other") ]] || fail "--remember wrote through a planted folder link"
rm "$XDG_CONFIG_HOME/daywell"

# 7b. Trust, as for ssh's own folder: a folder or file someone else owns, or
# that others can write, is neither read nor written; the message names it,
# says why and how to mend it, and it is left as it was.
mkdir -p -m 700 "$(dirname "$xfile")"
printf 'daywell sobriety date\n1985-05-05\n' >"$xfile"
chmod 600 "$xfile"
trust_cases=("folder:777:chmod go-w" "folder:720:chmod go-w" "file:622:chmod go-w" "file:606:chmod go-w")
if [[ $(id -u) -eq 0 ]]; then
    # Someone else's: made by nobody, open to all as in the attack, or readable.
    trust_cases+=("folder:nobody/777:chown $(id -u)" "folder:nobody/755:chown $(id -u)" "file:nobody/644:chown $(id -u)")
fi
for case in "${trust_cases[@]}"; do
    IFS=: read -r what change mend <<<"$case"
    target=$xfile
    [[ $what == folder ]] && target=$(dirname "$xfile")
    [[ $change == nobody/* ]] && chown nobody "$target"
    chmod "${change#nobody/}" "$target"
    run --print --today 1998-06-15 --format=days
    expect_error 1 "$target'" "--print with the $what $change"
    grep -qF "$mend '$target'" "$work/err" || fail "the $what $change: no mending in '$(cat "$work/err")'"
    run --remember 1991-03-20 --today 1998-06-15
    expect_error 1 "$target'" "--remember with the $what $change"
    [[ $(tail -n1 "$xfile") == 1985-05-05 ]] || fail "--remember wrote with the $what $change"
    chown "$(id -u)" "$target"
    chmod 700 "$(dirname "$xfile")"
    chmod 600 "$xfile"
done
rm -f "$xfile"
# Missing folders above XDG_CONFIG_HOME are made too, each 0700.
XDG_CONFIG_HOME=$work/deep/er/xdg run --remember 1991-03-20 --today 1998-06-15
expect 0 "--remember under missing folders"
for folder in deep deep/er deep/er/xdg deep/er/xdg/daywell; do
    [[ $(mode_of "$work/$folder") == 700 ]] || fail "$work/$folder made with mode $(mode_of "$work/$folder")"
done

# A write cut short by the file size limit (10 bytes of the file's 33): with
# SIGXFSZ ignored, an error and the old date whole; with it at its default, the
# signal ends the program, and still the old date is whole and no temporary
# file is left beside it.
mkdir -p -m 700 "$(dirname "$xfile")"
printf 'daywell sobriety date\n1991-03-20\n' >"$xfile"
for entry in "1:--ignore-signal=XFSZ" "$((128 + $(kill -l XFSZ))):--default-signal=XFSZ"; do
    set +e
    env "${entry#*:}" prlimit --fsize=10:10 "${run_prefix[@]}" "$DAYWELL" --remember 2000-01-01 \
        --today 2001-01-01 >"$work/out" 2>"$work/err"
    status=$?
    set -e
    expect "${entry%%:*}" "--remember past the file size limit, ${entry#*:}"
    [[ $(tail -n1 "$xfile") == 1991-03-20 ]] || fail "the file size limit, ${entry#*:}: the old date changed"
    no_temporary_files "$XDG_CONFIG_HOME" "the file size limit, ${entry#*:}"
done
[[ ! -s $work/err ]] || fail "the file size limit: a message before the signal: $(cat "$work/err")"

# 8. A full disk: a tmpfs of two pages in a mount namespace of this test's
# own, one page the remembered file, the other filled. The new date cannot be
# written; the old one stays whole, and no temporary file is left.
full=$work/full
mkdir "$full"
if unshare -m true 2>/dev/null; then
    unshare -m bash -s -- "$full" "$DAYWELL" "${run_prefix[@]}" >"$work/full.log" 2>&1 <<'INNER' || fail "a full disk: $(cat "$work/full.log")"
set -euo pipefail
full=$1 daywell=$2
shift 2
mount -t tmpfs -o size=8k,mode=700 tmpfs "$full"
export XDG_CONFIG_HOME=$full
"$@" "$daywell" --remember 1991-03-20 --today 1998-06-15
dd if=/dev/zero of="$full/filler" bs=4096 count=16 2>/dev/null || true
set +e
"$@" "$daywell" --remember 2000-01-01 --today 2001-01-01 2>"$full/../full.err"
status=$?
set -e
echo "status $status: $(cat "$full/../full.err")"
[[ $status -eq 1 ]] || { echo "status $status, want 1"; exit 1; }
grep -q "No space left on device" "$full/../full.err" || { echo "no ENOSPC message"; exit 1; }
grep -q "$full/daywell/sobriety-date" "$full/../full.err" || { echo "the file is not named"; exit 1; }
[[ $(cat "$full/daywell/sobriety-date") == $'daywell sobriety date\n1991-03-20' ]] || { echo "the old date is not whole"; exit 1; }
left=$(find "$full/daywell" \( -name '.sobriety-date.*' -o -name '.daywell-*' \) | wc -l)
[[ $left -eq 0 ]] || { echo "$left temporary files left"; exit 1; }
"$@" "$daywell" --print --today 1998-06-15 --format=days
INNER
    grep -qx 2645 "$work/full.log" || fail "a full disk: the old date no longer answers: $(cat "$work/full.log")"
else
    echo "remembered_date: no mount namespace here; skipping the full disk" >&2
fi

finish

#!/usr/bin/env bash
# Where an answer goes, by every kind of name: a row per way of naming an
# output, each run in a folder of its own. The names of the program's own
# descriptors (/dev/stdout, /dev/fd/N) are written through them, where the
# shell's redirection stands; a link planted in a sticky folder by another
# user is not followed; a closed output is a write error; a picture never
# reaches a terminal; any name that fits NAME_MAX can be replaced; a file that
# cannot be renamed over but can be written is written in place; a run killed
# while it writes leaves nothing, or a temporary file that a later run takes
# away. Faults at a system call come from strace, a second user from setpriv,
# bind mounts and a full disk from a mount namespace of their own.
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
export TZ=UTC

source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
work_folder
# The second user reaches the rows' folders.
chmod 711 "$work"

answer=(--print 1991-03-20 --today 1998-06-15 --format=days)
daywell() { "${run_prefix[@]}" "$DAYWELL" "$@"; }
other_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
# A run under strace: the leak checker of a sanitized build cannot work under
# ptrace, and is left out there.
traced() { ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace "$@"; }
can_unshare=false
if unshare -m true 2>/dev/null; then
    can_unshare=true
fi
# The names in a folder, hidden ones too, on one line.
names() { (cd "$1" && LC_ALL=C ls -A | tr '\n' ' '); }

# --- The rows: each runs in a fresh folder, its current one. ---

# The shell's file around the answer keeps what came before and after it,
# by each name of standard output and of another descriptor, and through a link.
row_own_descriptors() {
    ln -s /dev/stdout to-stdout
    local name
    for name in /dev/stdout /dev/fd/1 /proc/self/fd/1 //dev/./stdout to-stdout /dev:fd/1 /dev:stdout \
        /dev/fd/../fd/1 /proc/self/../self/fd/1 /proc:self/task/../fd/1; do
        # FOLDER:NAME is NAME relative to FOLDER.
        local folder=.
        [[ $name == *:* ]] && folder=${name%%:*} name=${name#*:}
        {
            echo header
            (cd "$folder" && daywell "${answer[@]}" --output "$name") || echo "status $?"
            echo footer
        } >report.txt
        [[ $(cat report.txt) == $'header\n2645\nfooter' ]] ||
            fail "--output $name in a group: '$(cat report.txt)'"
    done
    echo "the log's line" >log.txt
    daywell "${answer[@]}" --output /dev/stderr 2>>log.txt || fail "--output /dev/stderr: status $?"
    [[ $(cat log.txt) == $'the log\'s line\n2645' ]] || fail "--output /dev/stderr 2>>log: '$(cat log.txt)'"
    daywell "${answer[@]}" --output /dev/fd/5 5>>log.txt || fail "--output /dev/fd/5: status $?"
    [[ $(cat log.txt) == $'the log\'s line\n2645\n2645' ]] || fail "--output /dev/fd/5 5>>log: '$(cat log.txt)'"
    [[ $(names .) == "log.txt report.txt to-stdout " ]] || fail "own descriptors: left $(names .)"
}

# Standard output a pipe: written into it, where a name of it was looked for.
row_pipe() {
    local name got
    for name in /dev/stdout /proc/self/fd/1; do
        got=$(daywell "${answer[@]}" --output "$name" 2>err | cat)
        [[ $got == 2645 && ! -s err ]] || fail "--output $name | cat: '$got', '$(cat err)'"
    done
    # A descriptor that is not open is no file to make.
    set +e
    daywell "${answer[@]}" --output /dev/fd/9 2>err
    local status=$?
    set -e
    [[ $status -eq 1 && $(cat err) == "daywell: cannot write '/dev/fd/9': No such file or directory" ]] ||
        fail "--output /dev/fd/9 closed: status $status, '$(cat err)'"
}

# A link another user planted in a sticky folder that everyone may write is
# not followed, by root either, whatever the system's own setting; the
# user's own link there, and the folder owner's, are.
row_sticky_link() {
    mkdir -m 1777 shared
    echo "root's file" >target
    "${other_user[@]}" ln -s "$PWD/target" shared/planted
    # A planted link for a folder on the way is not followed either, nor one
    # that the user's own link leads through.
    "${other_user[@]}" ln -s "$PWD" shared/planted-folder
    ln -s "$PWD/shared/planted-folder" through-own
    local name status
    for name in shared/planted shared/planted-folder/target through-own/target; do
        set +e
        daywell "${answer[@]}" --output "$name" 2>err
        status=$?
        set -e
        [[ $status -eq 1 && $(cat err) == "daywell: cannot write '$name': Permission denied" ]] ||
            fail "a planted link, $name: status $status, '$(cat err)'"
        [[ $(cat target) == "root's file" ]] || fail "a planted link, $name: the file was replaced"
    done
    [[ -L shared/planted ]] || fail "a planted link was replaced"
    ln -s "$PWD/target" shared/own
    daywell "${answer[@]}" --output shared/own || fail "the user's own link in a sticky folder: status $?"
    [[ $(cat target) == 2645 && -L shared/own ]] || fail "the user's own link: '$(cat target)'"
    # In the other user's sticky folder, the other user's link is theirs to give.
    mkdir -m 1777 theirs
    chown 65534 theirs
    echo "root's file" >target
    "${other_user[@]}" ln -s "$PWD/target" theirs/link
    daywell "${answer[@]}" --output theirs/link || fail "the folder owner's link: status $?"
    [[ $(cat target) == 2645 ]] || fail "the folder owner's link was not followed"
}

# A closed standard output is an error, as for coreutils; so is a closed
# standard error that the answer is written to.
row_closed_outputs() {
    local args status
    for args in "${answer[*]}" "--version" "--help" "${answer[*]} --output /dev/stdout"; do
        set +e
        # shellcheck disable=SC2086  # the words of each case are meant to split
        daywell $args >&- 2>err
        status=$?
        set -e
        [[ $status -eq 1 && $(cat err) == "daywell: write error: Bad file descriptor" ]] ||
            fail "daywell $args >&-: status $status, '$(cat err)'"
    done
    set +e
    daywell "${answer[@]}" --output /dev/stderr 2>&-
    status=$?
    set -e
    [[ $status -eq 1 ]] || fail "--output /dev/stderr 2>&-: status $status"
    # A closed input is still the end of the input.
    daywell "${answer[@]}" <&- >out || fail "a closed standard input: status $?"
    [[ $(cat out) == 2645 ]] || fail "a closed standard input: '$(cat out)'"
}

# A picture is refused for a terminal by any name of one: exit status 2, and
# none of its bytes reach it.
row_picture_terminal() {
    local name
    for name in /dev/tty /dev/stdout /dev/fd/1; do
        script -qec "'$DAYWELL' ${answer[*]} --format=png --output $name; echo \"status \$?\"" \
            /dev/null >screen 2>&1 </dev/null || true
        grep -q 'not written to a terminal' screen && grep -q 'status 2' screen ||
            fail "--format=png --output $name on a terminal: '$(head -c 200 screen | cat -v)'"
        ! grep -q 'IHDR' screen || fail "--format=png --output $name: the picture's bytes reached the terminal"
    done
}

# Any name NAME_MAX allows can be replaced and made: the temporary file's
# name does not grow with it.
row_long_names() {
    local length name
    for length in 246 255; do
        name=$(printf 'n%.0s' $(seq "$length"))
        daywell "${answer[@]}" --output "$name" || fail "a new name of $length bytes: status $?"
        daywell "${answer[@]}" --format=line --output "$name" || fail "a name of $length bytes replaced: status $?"
        grep -q '2,645 days' "$name" || fail "a name of $length bytes: '$(cat "$name")'"
        rm "$name"
    done
    [[ -z $(names .) ]] || fail "long names: left $(names .)"
}

# What is not a regular file is written in place, never renamed over: a FIFO
# of the user's own (in a sticky folder that everyone may write too) reaches
# its reader and stays a FIFO; a device takes the answer or says why not.
row_not_regular() {
    mkdir -m 1777 shared
    local fifo
    for fifo in own-pipe shared/own-pipe; do
        mkfifo "$fifo"
        cat "$fifo" >read &
        daywell "${answer[@]}" --output "$fifo" 2>err || fail "a FIFO, $fifo: status $?, '$(cat err)'"
        wait "$!"
        [[ $(cat read) == 2645 ]] || fail "a FIFO, $fifo: its reader got '$(cat read)'"
        [[ -p $fifo ]] || fail "a FIFO, $fifo: it is no longer a FIFO"
    done
    daywell "${answer[@]}" --output /dev/null 2>err || fail "/dev/null: status $?, '$(cat err)'"
    [[ -c /dev/null ]] || fail "/dev/null is no longer a device"
    set +e
    daywell "${answer[@]}" --output /dev/full 2>err
    local status=$?
    set -e
    [[ $status -eq 1 && $(cat err) == "daywell: write error on '/dev/full': No space left on device" ]] ||
        fail "/dev/full: status $status, '$(cat err)'"
    [[ $(names .) == "err own-pipe read shared " ]] || fail "not regular: left $(names .)"
}

# A writable file in a folder the user cannot write is written in place, as
# the shell's > writes it; a file the user cannot write either is refused.
row_in_place_folder() {
    mkdir -m 755 locked
    echo "the old file, longer than the answer" >locked/open
    echo "the old file" >locked/shut
    chmod 666 locked/open
    chmod 644 locked/shut
    "${other_user[@]}" "$DAYWELL" "${answer[@]}" --output locked/open 2>err ||
        fail "a writable file in a locked folder: status $?, '$(cat err)'"
    [[ $(cat locked/open) == 2645 ]] || fail "a writable file in a locked folder: '$(cat locked/open)'"
    set +e
    "${other_user[@]}" "$DAYWELL" "${answer[@]}" --output locked/shut 2>err
    local status=$?
    set -e
    [[ $status -eq 1 && $(cat err) == "daywell: cannot write 'locked/shut': Permission denied" ]] ||
        fail "a file the user cannot write: status $status, '$(cat err)'"
    [[ $(cat locked/shut) == "the old file" ]] || fail "a file the user cannot write was changed"
    [[ $(names locked) == "open shut " ]] || fail "in place: left $(names locked)"
    # In a sticky folder that everyone may write, a file that a second user
    # planted there for everyone to write is not a third user's to write
    # into: it is refused as the rename was, and left as it is.
    mkdir -m 1777 shared
    "${other_user[@]}" sh -c 'echo planted >shared/card && chmod 666 shared/card'
    set +e
    setpriv --reuid=65533 --regid=65533 --clear-groups -- "$DAYWELL" "${answer[@]}" \
        --output shared/card 2>err
    status=$?
    set -e
    [[ $status -eq 1 && $(cat err) == "daywell: write error on 'shared/card': Operation not permitted" ]] ||
        fail "a planted file in a sticky folder: status $status, '$(cat err)'"
    [[ $(cat shared/card) == planted ]] || fail "a planted file in a sticky folder was written"
    # Nor a FIFO planted there: refused before it is opened, so that no reader
    # of the second user's gets the answer (and, without one, nothing waits).
    "${other_user[@]}" mkfifo -m 666 shared/pipe
    set +e
    timeout 10 setpriv --reuid=65533 --regid=65533 --clear-groups -- "$DAYWELL" "${answer[@]}" \
        --output shared/pipe 2>err
    status=$?
    set -e
    [[ $status -eq 1 && $(cat err) == "daywell: cannot write 'shared/pipe': Permission denied" ]] ||
        fail "a planted FIFO in a sticky folder: status $status, '$(cat err)'"
}

# A bind-mounted file (a mount point, which no rename replaces) is written in
# place; a full disk there ends with a message and exit status 1. The store
# is never written in place: its bind-mounted file is refused and kept.
row_in_place_mounts() {
    if ! $can_unshare; then
        echo "output_files: no mount namespace here; skipping the mount points" >&2
        return
    fi
    echo "the old file" >bound
    echo "the source" >source
    mkdir full
    "${unprivileged[@]}" unshare -m bash -s -- "$DAYWELL" >said 2>&1 <<'INNER' || fail "mount points: $(cat said)"
set -u
answer=(--print 1991-03-20 --today 1998-06-15)
mount --bind source bound
if "$1" "${answer[@]}" --format=days --output bound 2>err; then echo "bound: written"; else echo "bound: status $?"; fi
cat err bound source
# A full disk: the file is another user's to write, in a folder they cannot.
mount -t tmpfs -o size=64k,mode=755 tmpfs full
echo "the old file" >full/card
chmod 666 full/card
head -c 1M /dev/zero >full/filler 2>/dev/null
setpriv --reuid=65534 --regid=65534 --clear-groups -- "$1" "${answer[@]}" --format=png --scale=10 \
    --output full/card 2>err
echo "full: status $?"
cat err
INNER
    local want="bound: written
2645
2645
full: status 1
daywell: write error on 'full/card': No space left on device"
    [[ $(cat said) == "$want" ]] || fail "mount points: '$(cat said)'"

    export XDG_CONFIG_HOME=$PWD/config
    daywell --remember 1991-03-20 --today 1998-06-15 || fail "the store's first date: status $?"
    local store=$XDG_CONFIG_HOME/daywell/sobriety-date
    cp "$store" kept
    "${unprivileged[@]}" unshare -m bash -s -- "$DAYWELL" "$store" >said 2>&1 <<'INNER' || fail "the store bind-mounted: $(cat said)"
set -u
mount --bind "$2" "$2"
"$1" --remember 2000-01-01 --today 2001-01-01
echo "status $?"
INNER
    unset XDG_CONFIG_HOME
    grep -q "^daywell: cannot write the remembered date to '$store': Device or resource busy; nothing was changed" said &&
        grep -q '^status 1$' said || fail "the store bind-mounted: '$(cat said)'"
    cmp -s "$store" kept || fail "the store bind-mounted was changed"
}

# A run killed at the flush of its new file leaves nothing beside the old
# one, for --output and for the store.
row_killed_at_fsync() {
    echo "the old card" >card.png
    traced -f -qq -o /dev/null -e inject=fsync:signal=SIGKILL \
        "${unprivileged[@]}" "$DAYWELL" "${answer[@]}" --format=png --output card.png 2>/dev/null || true
    [[ $(cat card.png) == "the old card" ]] || fail "killed at fsync: the old file was changed"
    [[ $(names .) == "card.png " ]] || fail "killed at fsync: left $(names .)"
    export XDG_CONFIG_HOME=$PWD/config
    daywell --remember 1991-03-20 --today 1998-06-15 || fail "the store's first date: status $?"
    traced -f -qq -o /dev/null -e inject=fsync:signal=SIGKILL \
        "${unprivileged[@]}" "$DAYWELL" --remember 2000-01-01 --today 2001-01-01 2>/dev/null || true
    unset XDG_CONFIG_HOME
    [[ $(names config/daywell) == "sobriety-date " ]] || fail "the store killed at fsync: left $(names config/daywell)"
}

# Where the file system makes no file without a name (O_TMPFILE refused, by
# strace), the temporary file has a short name; one a killed run left is
# taken away by a later run once it is a minute old, if it is the user's.
row_named_temporaries() {
    traced -qq -o calls -e trace=openat "${unprivileged[@]}" "$DAYWELL" "${answer[@]}" --output card.txt ||
        fail "the answer under strace: status $?"
    local unnamed
    unnamed=$(grep -n 'O_TMPFILE' calls | cut -d: -f1 | head -1)
    if [[ -z $unnamed ]]; then
        fail "no O_TMPFILE among the opens: $(cat calls)"
        return
    fi
    local refused=(-e "inject=openat:error=EOPNOTSUPP:when=$unnamed")
    traced -qq -o calls "${refused[@]}" -e trace=openat \
        "${unprivileged[@]}" "$DAYWELL" "${answer[@]}" --format=line --output card.txt || fail "named: status $?"
    grep -q '2,645 days' card.txt || fail "named: '$(cat card.txt)'"
    grep -q 'O_TMPFILE.*EOPNOTSUPP' calls && grep -qE '"\.daywell-tmp-[A-Za-z0-9]{6}", O_WRONLY\|O_CREAT\|O_EXCL' calls ||
        fail "named: not the short name: $(grep daywell- calls)"
    [[ $(names .) == "calls card.txt " ]] || fail "named: left $(names .)"
    traced -f -qq -o /dev/null "${refused[@]}" -e inject=fsync:signal=SIGKILL \
        "${unprivileged[@]}" "$DAYWELL" "${answer[@]}" --output card.txt 2>/dev/null || true
    local left
    left=$(find . -maxdepth 1 -name '.daywell-*' -printf '%f\n')
    [[ $left =~ ^\.daywell-tmp-[A-Za-z0-9]{6}$ ]] || fail "killed with a named temporary file: left '$left'"
    # Young, it stays: it may be another run's, writing now.
    daywell "${answer[@]}" --output card.txt || fail "a run after the kill: status $?"
    [[ -e $left ]] || fail "a temporary file less than a minute old was removed"
    # Old, the user's own goes; another user's, or a name of another shape
    # (a file of the user's own named after Daywell), stays.
    touch -d '2 minutes ago' "$left"
    echo x >.daywell-tmp-Other1
    chown 65534 .daywell-tmp-Other1
    echo x >.daywell-tmp-toolong
    echo x >.daywell-backup
    touch -d '2 minutes ago' .daywell-tmp-Other1 .daywell-tmp-toolong .daywell-backup
    daywell "${answer[@]}" --output card.txt || fail "a later run: status $?"
    [[ ! -e $left ]] || fail "the user's temporary file a minute old was left"
    [[ $(names .) == ".daywell-backup .daywell-tmp-Other1 .daywell-tmp-toolong calls card.txt " ]] || fail "a later run: left $(names .)"
}

# --- The table. ---
rows=(
    row_own_descriptors
    row_pipe
    row_sticky_link
    row_closed_outputs
    row_picture_terminal
    row_long_names
    row_not_regular
    row_in_place_folder
    row_in_place_mounts
    row_killed_at_fsync
    row_named_temporaries
)
# Each row in a subshell of its own, so that one that ends early (a command
# that fails under set -e) still lets the others run.
for row in "${rows[@]}"; do
    mkdir -m 755 "$work/$row"
    set +e
    (
        set -e
        cd "$work/$row"
        "$row"
        exit "$((failures > 0))"
    )
    row_status=$?
    set -e
    ((row_status == 0)) || fail "$row (status $row_status)"
done
finish

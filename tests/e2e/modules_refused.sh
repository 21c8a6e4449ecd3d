#!/usr/bin/env bash
# Where a module is looked for without /proc: in the installed folder. A
# module the program cannot trust is refused before any of its code runs
# (every module made here leaves a file when its constructor runs), with a
# message naming the file and why, and exit status 1, never a signal nor a
# wait: something else in a module's place (a FIFO, a link to one, a folder),
# a module cut short, a file that is no shared object, one for another
# machine, one that others could have put there, a module of another build
# (one that exports the same entry point, with no mark or another build's, a
# foreign mark shown escaped). Each case puts it as daywell-png.so beside a
# copy of the program, which --format=png loads. A terminal module built from
# an earlier commit of this source is refused as another build's, and what a
# module says is shown escaped. The timeout only stops a hang from stopping
# the suite.
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
export TZ=UTC
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
module=$(dirname "$DAYWELL")/daywell-png.so

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
work=$(realpath "$work")
source "$here/common.bash"

mkdir "$work/alone"
cp "$DAYWELL" "$work/alone/daywell"
place=$work/alone/daywell-png.so

# foreign_module OUT [MARK [SYMBOL]]: a shared object made here with the C
# compiler: the PNG writer's entry point and a constructor that leaves
# $work/ran; with MARK (a string as the assembler reads it) a build mark as
# Daywell's modules carry it, in an ELF note, or with SYMBOL as the exported
# symbol daywell_module_mark that modules of earlier builds carried.
foreign_module() {
    {
        printf '#include <fcntl.h>\n'
        printf '__attribute__((constructor)) static void ran(void) { open("%s/ran", O_CREAT | O_WRONLY, 0600); }\n' "$work"
        printf 'int daywell_encode_png(void) { return 0; }\n'
        if [[ -n ${2-} ]]; then
            printf '__asm__(".pushsection .note.daywell, \\"a\\", %%note\\n.balign 4\\n.long 8, 2f - 1f, 1\\n'
            printf '.asciz \\"Daywell\\"\\n1: .asciz \\"%s\\"\\n2: .balign 4\\n.popsection\\n");\n' "$2"
        fi
        if [[ -n ${3-} ]]; then
            printf 'const char daywell_module_mark[] = "%s";\n' "$3"
        fi
    } | cc -shared -fPIC -x c -o "$1" -
}
# patched OFFSET BYTES: a copy of the module with BYTES (printf's escapes) at OFFSET.
patched() { cp "$module" "$place" && printf "$2" | dd of="$place" bs=1 seek="$1" conv=notrunc status=none; }
# in_folder MODE OWNER [MODULE_OWNER]: the module in a folder of that mode and
# owner, reached through a link.
in_folder() {
    mkdir "$work/folder" && cp "$module" "$work/folder/" && chown "${3:-0}" "$work/folder/daywell-png.so"
    chown "$2" "$work/folder" && chmod "$1" "$work/folder" && ln -s "$work/folder/daywell-png.so" "$place"
}

# case name: how the module's place is filled, and the reason the program gives.
put_truncated() { head -c 5000 "$module" >"$place"; }
put_empty() { : >"$place"; }
put_text() { printf 'not a module\n' >"$place"; }
put_fifo() { mkfifo "$place"; }
put_link_to_fifo() { mkfifo "$work/fifo" && ln -s "$work/fifo" "$place"; }
put_folder() { mkdir "$place"; }
put_unmarked() { foreign_module "$place"; }
put_other_build() { foreign_module "$place" "" "daywell 0.9.0 interface 0"; }
put_other_note() { foreign_module "$place" "daywell 0.9.0 seam 0123456789abcdef"; }
put_escapes() { foreign_module "$place" 'daywell \033[31m\033]0;owned\007 1.0.0'; }
# The ELF header's e_machine (two bytes at 18) and class (the byte at 4).
put_other_machine() { patched 18 "$foreign_machine"; }
put_other_class() { patched 4 '\001'; }
put_unknown_class() { patched 4 '\003'; }
put_open_folder() { in_folder 0777 0; }
put_sticky_foreign() { in_folder 1777 0 65534; }
put_folder_of_another() { in_folder 0755 65534; }
put_module_of_another() { cp "$module" "$place" && chown 65534 "$place"; }
put_writable() { cp "$module" "$place" && chmod 0666 "$place"; }

# This machine's name as the program gives it, and another's e_machine.
case $(uname -m) in
    x86_64) native="x86-64 (64-bit)" foreign_machine='\267\000' foreign="AArch64 (64-bit)" ;;
    aarch64) native="AArch64 (64-bit)" foreign_machine='\076\000' foreign="x86-64 (64-bit)" ;;
    *) native="" ;;
esac
note=$(readelf -p .note.daywell "$module" 2>/dev/null || true)
mark=$(grep -om1 'daywell [0-9.]* seam [0-9a-f]*' <<<"$note" || true)
[[ -n $mark ]] || fail "the module carries no build mark in its .note.daywell"
other_build="it was built for another Daywell (its mark is 'daywell 0.9.0 interface 0', this program's '$mark')"
cases=(
    "truncated:it is cut short (its ELF headers reach past its end)"
    "empty:it is not a shared object (no ELF header)"
    "text:it is not a shared object (no ELF header)"
    "fifo:it is not a regular file"
    "link_to_fifo:it is not a regular file"
    "folder:it is not a regular file"
    "unmarked:it is not a module of this build of Daywell (it carries no version mark)"
    "other_build:$other_build"
    "other_note:${other_build/interface 0/seam 0123456789abcdef}"
    "escapes:it was built for another Daywell (its mark is 'daywell \\x1B[31m\\x1B]0;owned\\x07 1.0.0', this program's '$mark')"
    "writable:others than its owner can write to it"
)
if [[ -n $native ]]; then
    cases+=("other_machine:it is built for $foreign, and this program for $native"
        "other_class:it is built for ${native%% *} (32-bit), and this program for $native"
        "unknown_class:it is built for ${native%% *} (of an unknown ELF class, 3), and this program for $native")
fi
# Files and folders of another user are made by root alone.
if (($(id -u) == 0)); then
    cases+=(
        "open_folder:it is reached through $work/folder, a folder others can write in, who could put another in its place"
        "sticky_foreign:it is reached through $work/folder, a folder others can write in, and $work/folder/daywell-png.so in it belongs to user 65534"
        "folder_of_another:it is reached through $work/folder, a folder of user 65534, who could put another in its place"
        "module_of_another:it belongs to user 65534, and Daywell loads only its user's modules or root's"
    )
else
    echo "modules_refused: not root; skipping the cases of another user's files" >&2
fi
for entry in "${cases[@]}"; do
    name=${entry%%:*}
    rm -rf "$place" "$work/fifo" "$work/folder"
    "put_$name"
    set +e
    timeout 60 "${unprivileged[@]}" "$work/alone/daywell" --print 1991-03-20 --today 1998-06-15 \
        --format=png --output "$work/card.png" </dev/null >"$work/out" 2>"$work/err"
    status=$?
    set -e
    ((status == 1)) || fail "$name: status $status, expected 1 ($(cat "$work/err"))"
    want="daywell: cannot make the picture: cannot load $place: ${entry#*:}"
    [[ $(cat "$work/err") == "$want" ]] || fail "$name: said '$(cat "$work/err")', expected '$want'"
    [[ ! -e $work/card.png ]] || fail "$name: a picture was written"
    [[ ! -e $work/ran ]] || fail "$name: the module's code ran"
    rm -f "$work/ran"
done

# Without /proc (unmounted in a mount namespace of this test's own, where the
# privilege to make one is at hand) the program cannot find its own place: it
# looks for its modules in the installed folder, and says so; a module there
# loads (a tmpfs over the folder's parent, in the namespace alone, holds it).
# A sanitized build is left out: its runtime reads its options and the
# program's threads from /proc, and its leak check fails without it.
if grep -aq AddressSanitizer "$DAYWELL"; then
    echo "modules_refused: a sanitized build; skipping the runs without /proc" >&2
elif unshare -m true 2>/dev/null; then
    # without_proc [INSTALLED MODULE]: the status of a --format=png run, its
    # standard error in $work/proc.err.
    without_proc() {
        unshare -m bash -c '
            mount --make-rprivate /
            if [[ -n ${3-} ]]; then
                mount -t tmpfs tmpfs "$(dirname "$3")" && mkdir "$3" && cp "$4" "$3/" || exit 1
            fi
            umount -l /proc || exit 1
            "$1" --print 1991-03-20 --today 1998-06-15 --format=png --output "$2/card.png" 2>"$2/proc.err"
            echo "status $?"
        ' none "$work/alone/daywell" "$work" "$@" 2>&1
    }
    said=$(without_proc)
    installed=$(sed -n "s/^daywell: .* cannot be found (looked in \(.*\))$/\1/p" "$work/proc.err")
    [[ -n $installed && $said == "status 1" ]] || fail "without /proc: $said, '$(cat "$work/proc.err")'"
    if [[ -n $installed && -d $(dirname "$installed") && $(dirname "$installed") != / ]]; then
        said=$(without_proc "$installed" "$module")
        [[ $said == "status 0" && -s $work/card.png ]] ||
            fail "without /proc, the installed module: $said, '$(cat "$work/proc.err")'"
        rm -f "$work/card.png"
    fi
fi

# The module itself loads through a link, and from a sticky folder that
# others can write in (as /tmp), the module root's.
loads() {
    rm -f "$work/card.png"
    "${unprivileged[@]}" "$work/alone/daywell" --print 1991-03-20 --today 1998-06-15 --format=png \
        --output "$work/card.png" || fail "$1: status $?"
    [[ -s $work/card.png ]] || fail "$1: no picture"
}
rm -rf "$place" "$work/folder"
ln -s "$module" "$place"
loads "the module through a link"
if (($(id -u) == 0)); then
    rm -rf "$place"
    in_folder 1777 0
    loads "the module in a sticky folder"
fi

# run_terminal TERM: the copy of the program asked for its terminal, under
# script for a terminal, with that TERM; its status in $status, what it said
# in $said.
run_terminal() {
    set +e
    TERM=$1 timeout 60 script -qec "$(printf '%q ' "${unprivileged[@]}" "$work/alone/daywell" --terminal)" \
        /dev/null </dev/null >"$work/out" 2>&1
    status=$?
    set -e
    said=$(tr -d '\r' <"$work/out")
}

# The terminal module of an earlier build, whose mark was the same as this
# build's for a seam that has changed since, built from that commit of this
# source (when it is a git checkout that has it): it is refused before it
# runs, as another build's, where it once loaded and crashed.
earlier=45b028a
rm -rf "$place"
if git -C "${DAYWELL_SOURCE_DIR:-$here/../..}" cat-file -e "$earlier^{commit}" 2>/dev/null; then
    mkdir "$work/earlier"
    git -C "${DAYWELL_SOURCE_DIR:-$here/../..}" archive "$earlier" | tar -x -C "$work/earlier"
    if cmake -S "$work/earlier" -B "$work/earlier/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DDAYWELL_BUILD_TESTS=OFF -DDAYWELL_BUILD_BENCH=OFF -DDAYWELL_BUILD_WEB=OFF \
        >"$work/earlier.log" 2>&1 &&
        cmake --build "$work/earlier/build" -j 4 --target daywell-terminal >>"$work/earlier.log" 2>&1; then
        cp "$work/earlier/build/daywell-terminal.so" "$work/alone/"
        run_terminal xterm
        want="daywell: no terminal: cannot load $work/alone/daywell-terminal.so: it was built for another Daywell (its mark is 'daywell 1.0.0 interface 1', this program's '$mark')"
        ((status == 1)) || fail "the terminal module of $earlier: status $status ($said)"
        grep -qxF "$want" <<<"$said" || fail "the terminal module of $earlier: said '$said', expected '$want'"
    else
        fail "the terminal module of $earlier could not be built: $(tail -n 5 "$work/earlier.log")"
    fi
else
    echo "modules_refused: no commit $earlier in a git checkout here; skipping its terminal module" >&2
fi

# What a module says is shown with nothing in it that a terminal obeys: the
# terminal module's reason for a TERM that it does not know, which names it.
ln -sf "$(dirname "$DAYWELL")/daywell-terminal.so" "$work/alone/daywell-terminal.so"
run_terminal $'x\e]0;owned\a\e[31m'
want="daywell: no terminal: the terminal type 'x\\x1B]0;owned\\x07\\x1B[31m' is unknown"
((status == 1)) || fail "a TERM with escapes: status $status ($said)"
grep -qxF "$want" <<<"$said" || fail "a TERM with escapes: said '$said', expected '$want'"
finish

#!/usr/bin/env bash
# Where a module is looked for without /proc: in the installed folder. A
# module the program cannot trust is refused before it is loaded, with a
# message naming the file and why, and exit status 1, never a signal nor a
# wait: something else in a module's place (a FIFO, a link to one, a folder),
# a module cut short, a file that is no shared object, a module of another
# build (one that exports the same entry point, with no version mark or with
# another build's). Each case puts it as
# daywell-png.so beside a copy of the program, which --format=png loads. The
# timeout only stops a hang from stopping the suite.
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
export TZ=UTC
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
module=$(dirname "$DAYWELL")/daywell-png.so

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/common.bash"

mkdir "$work/alone"
cp "$DAYWELL" "$work/alone/daywell"
place=$work/alone/daywell-png.so

# case name: how the module's place is filled, and the reason the program gives.
put_truncated() { head -c 5000 "$module" >"$place"; }
put_empty() { : >"$place"; }
put_text() { printf 'not a module\n' >"$place"; }
put_fifo() { mkfifo "$place"; }
put_link_to_fifo() { mkfifo "$work/fifo" && ln -s "$work/fifo" "$place"; }
put_folder() { mkdir "$place"; }
# Made here with the C compiler: the entry point alone, or with a mark.
put_unmarked() { printf 'int daywell_encode_png(void) { return 0; }\n' | cc -shared -fPIC -x c -o "$place" -; }
put_other_build() {
    printf 'int daywell_encode_png(void) { return 0; }\nconst char daywell_module_mark[] = "daywell 0.9.0 interface 0";\n' |
        cc -shared -fPIC -x c -o "$place" -
}
mark=$(grep -aom1 'daywell [0-9.]* interface [0-9]*' "$module")
[[ -n $mark ]] || fail "the module carries no version mark"
cases=(
    "truncated:it is cut short (its ELF headers reach past its end)"
    "empty:it is not a shared object (no ELF header)"
    "text:it is not a shared object (no ELF header)"
    "fifo:it is not a regular file"
    "link_to_fifo:it is not a regular file"
    "folder:it is not a regular file"
    "unmarked:it is not a module of this build of Daywell (it carries no version mark)"
    "other_build:it was built for another Daywell (its mark is 'daywell 0.9.0 interface 0', this program's '$mark')"
)
for entry in "${cases[@]}"; do
    name=${entry%%:*}
    rm -rf "$place" "$work/fifo"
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

# The module itself, through a link, still loads.
rm -rf "$place"
ln -s "$module" "$place"
"${unprivileged[@]}" "$work/alone/daywell" --print 1991-03-20 --today 1998-06-15 --format=png \
    --output "$work/card.png" || fail "the module through a link: status $?"
[[ -s $work/card.png ]] || fail "the module through a link: no picture"
finish

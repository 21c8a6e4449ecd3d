#!/usr/bin/env bash
# The layers as built: the include check catches an upward include and a
# platform header in the core; the daywell binary names no SDL function; and
# --print and the terminal start without loading SDL or libpng, which only
# the window and PNG modules link.
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
: "${DAYWELL_SOURCE_DIR:?the source tree}"
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check="$DAYWELL_SOURCE_DIR/tools/check_layers.py"

python3 "$check" "$DAYWELL_SOURCE_DIR/src" || fail "the source tree breaks its layers"

# plant NAME FILE LINE: a copy of src/ with LINE added to FILE must be refused.
plant() {
    local name=$1 file=$2 line=$3
    rm -rf "$work/src"
    cp -r "$DAYWELL_SOURCE_DIR/src" "$work/src"
    printf '%s\n' "$line" >>"$work/src/$file"
    if python3 "$check" "$work/src" 2>"$work/$name.err"; then
        fail "$name: the include check let '$line' in src/$file pass"
    elif ! grep -q "src/$file" "$work/$name.err"; then
        fail "$name: the refusal does not name src/$file: $(cat "$work/$name.err")"
    fi
}
plant upward calendar/dates.cpp '#include "screen/fields.hpp"'
plant platform_in_core screen/fields.cpp '#include "platform/signals.hpp"'
plant posix_in_core entry/clock_text.cpp '#include <unistd.h>'
plant ncurses_in_core program/driver.cpp '#include <curses.h>'
plant app_in_platform platform/signals.cpp '#include "app/interactive.hpp"'

if nm -D --undefined-only "$DAYWELL" | grep -q ' SDL_'; then
    fail "daywell names SDL functions: $(nm -D --undefined-only "$DAYWELL" | grep ' SDL_' | head -3 | tr '\n' ' ')"
fi
if nm "$DAYWELL" 2>/dev/null | grep -q ' [TtU] SDL_'; then
    fail "daywell defines or calls SDL functions"
fi

# loaded_by LABEL COMMAND...: the shared objects the dynamic loader opened.
loaded_by() {
    local label=$1
    shift
    LD_DEBUG=files LD_DEBUG_OUTPUT="$work/$label" "$@" >/dev/null 2>&1 </dev/null || true
    cat "$work/$label".* 2>/dev/null | grep -o 'file=[^ ]*' | sort -u
}
print_libraries=$(loaded_by print "${unprivileged[@]}" "$DAYWELL" --print 03-20-1991)
[[ -n $print_libraries ]] || fail "LD_DEBUG gave nothing for --print"
if grep -qiE 'sdl|png' <<<"$print_libraries"; then
    fail "--print loads SDL or libpng: $(grep -iE 'sdl|png' <<<"$print_libraries" | tr '\n' ' ')"
fi
png_libraries=$(loaded_by png "${unprivileged[@]}" "$DAYWELL" --print 03-20-1991 --format=png --output "$work/card.png")
grep -q 'daywell-png\.so' <<<"$png_libraries" || fail "--format=png did not load the daywell-png module"
grep -qi sdl <<<"$png_libraries" && fail "--format=png loads SDL"
terminal_libraries=$(loaded_by terminal env TERM=xterm "${unprivileged[@]}" "$DAYWELL" --terminal)
if grep -qi sdl <<<"$terminal_libraries"; then
    fail "the terminal loads SDL: $(grep -i sdl <<<"$terminal_libraries" | tr '\n' ' ')"
fi

finish

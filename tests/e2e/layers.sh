#!/usr/bin/env bash
# The layers as built: the include check catches an upward include and a
# services or front-end header in the core; the daywell binary names no SDL function and
# links no curses; --print starts without loading SDL, libpng or curses,
# which only the window, PNG and terminal modules link; --line and --help load
# neither SDL nor curses; and the terminal loads its module, ncursesw and no
# SDL.
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
: "${DAYWELL_SOURCE_DIR:?the source tree}"
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"

work_folder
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
plant upward calendar/dates.cpp '#include "screens/fields.hpp"'
plant services_in_core screens/fields.cpp '#include "services/signals.hpp"'
plant posix_in_core entry/clock_text.cpp '#include <unistd.h>'
plant ncurses_in_core program/driver.cpp '#include <curses.h>'
plant app_in_services services/signals.cpp '#include "app/interactive.hpp"'
plant frontend_in_services services/modules.cpp '#include "frontends/front_end.hpp"'
plant answer_in_driver program/driver.cpp '#include "answer/milestones.hpp"'
plant include_loop answer/milestones.hpp '#include "answer/print_answer.hpp"'

if nm -D --undefined-only "$DAYWELL" | grep -q ' SDL_'; then
    fail "daywell names SDL functions: $(nm -D --undefined-only "$DAYWELL" | grep ' SDL_' | head -3 | tr '\n' ' ')"
fi
if nm "$DAYWELL" 2>/dev/null | grep -q ' [TtU] SDL_'; then
    fail "daywell defines or calls SDL functions"
fi

# daywell links no curses either: the terminal module alone does.
if readelf --dynamic "$DAYWELL" | grep -qiE 'NEEDED.*(tinfo|ncurses)'; then
    fail "daywell links curses: $(readelf --dynamic "$DAYWELL" | grep NEEDED | tr -s ' ' | tr '\n' ' ')"
fi
if nm -D --undefined-only "$DAYWELL" | grep -qwE 'setupterm|tigetstr|tputs|tiparm|newterm|doupdate'; then
    fail "daywell names curses or terminfo functions"
fi
# The module keeps no copy of the program's signal state, which it would find
# empty (frontends/front_end.hpp): the termination pipe is handed to it.
terminal_module=$(dirname "$DAYWELL")/daywell-terminal.so
[[ -e $terminal_module ]] || fail "no terminal module beside $DAYWELL"
if nm -C "$terminal_module" 2>/dev/null | grep -qE 'installTerminationHandlers|terminationSignal'; then
    fail "the terminal module carries the program's signal handling"
fi

# libraries LABEL: the shared objects the dynamic loader opened, as LD_DEBUG
# wrote them to $work/LABEL.PID.
libraries() {
    cat "$work/$1".* 2>/dev/null | grep -o 'file=[^ ]*' | sort -u
}
# loaded_by LABEL COMMAND...: the shared objects COMMAND made the loader open.
loaded_by() {
    local label=$1
    shift
    LD_DEBUG=files LD_DEBUG_OUTPUT="$work/$label" "$@" >/dev/null 2>&1 </dev/null || true
    libraries "$label"
}
print_libraries=$(loaded_by print "${unprivileged[@]}" "$DAYWELL" --print 03-20-1991)
[[ -n $print_libraries ]] || fail "LD_DEBUG gave nothing for --print"
if grep -qiE 'sdl|png|tinfo|ncurses|daywell-terminal' <<<"$print_libraries"; then
    fail "--print loads SDL, libpng or curses: $(grep -iE 'sdl|png|tinfo|ncurses|daywell-terminal' <<<"$print_libraries" | tr '\n' ' ')"
fi
png_libraries=$(loaded_by png "${unprivileged[@]}" "$DAYWELL" --print 03-20-1991 --format=png --output "$work/card.png")
grep -q 'daywell-png\.so' <<<"$png_libraries" || fail "--format=png did not load the daywell-png module"
grep -qi sdl <<<"$png_libraries" && fail "--format=png loads SDL"
for run in line help; do
    run_libraries=$(loaded_by "$run" env TERM=xterm "${unprivileged[@]}" "$DAYWELL" "--$run")
    [[ -n $run_libraries ]] || fail "LD_DEBUG gave nothing for --$run"
    if grep -qiE 'sdl|tinfo|ncurses|daywell-terminal' <<<"$run_libraries"; then
        fail "--$run loads SDL or curses: $(grep -iE 'sdl|tinfo|ncurses|daywell-terminal' <<<"$run_libraries" | tr '\n' ' ')"
    fi
done
# The terminal, on script's pseudo-terminal, its input ended at once: it loads
# its module and ncursesw, and no SDL. (LD_DEBUG is set inside, for daywell
# alone of script's commands: a shell may link libtinfo itself.)
terminal_command=$(printf '%q ' env LD_DEBUG=files LD_DEBUG_OUTPUT="$work/terminal" TERM=xterm \
    "${unprivileged[@]}" "$DAYWELL" --terminal)
script -qec "$terminal_command </dev/null" /dev/null </dev/null >/dev/null 2>&1 || true
terminal_libraries=$(libraries terminal)
grep -q 'daywell-terminal\.so' <<<"$terminal_libraries" ||
    fail "the terminal did not load the daywell-terminal module: $(tr '\n' ' ' <<<"$terminal_libraries")"
grep -q 'libncursesw' <<<"$terminal_libraries" || fail "the terminal did not load ncursesw"
if grep -qi sdl <<<"$terminal_libraries"; then
    fail "the terminal loads SDL: $(grep -i sdl <<<"$terminal_libraries" | tr '\n' ' ')"
fi

finish

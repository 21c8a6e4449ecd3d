#!/usr/bin/env bash
# `tools/bootstrap run` on a new checkout: it builds what running needs and
# nothing else (the program and its modules: no tests, benchmarks,
# fuzzers or developer tools), saying first on standard error, in one line,
# what it is building and how long it may take on this machine's processors,
# then the build's own progress, and last how long it took; daywell's own
# output alone is on standard output. Run again, it builds nothing and says
# nothing; after a change, it builds what changed and says so the same way.
set -euo pipefail

: "${DAYWELL_SOURCE_DIR:?the source directory}"
: "${DAYWELL_BUILD_DIR:?the build directory}"

source "$(dirname "${BASH_SOURCE[0]}")/common.bash"

work_folder
version=$(sed -n 's/^project(daywell VERSION \([0-9.]*\).*/\1/p' "$DAYWELL_SOURCE_DIR/CMakeLists.txt")
# The first run is a first run each time: its build directory starts empty.
export DAYWELL_RUN_BUILD=$DAYWELL_BUILD_DIR/bootstrap-run
rm -rf "$DAYWELL_RUN_BUILD"

# NAME: tools/bootstrap run --version, its output in $work/NAME.{out,err}, the
# whole seconds it took, counted here and rounded up, in $work/NAME.took.
bootstrap_run() {
    local status=0 started
    started=$(date +%s%N)
    nice -n 10 "$DAYWELL_SOURCE_DIR/tools/bootstrap" run --version </dev/null \
        >"$work/$1.out" 2>"$work/$1.err" || status=$?
    echo $((($(date +%s%N) - started + 999999999) / 1000000000)) >"$work/$1.took"
    if ((status != 0)); then
        cat "$work/$1.err" >&2
        fail "$1: tools/bootstrap run exited with $status"
    fi
    [[ $(head -n1 "$work/$1.out") == "daywell $version" &&
        $(cat "$work/$1.out") == "$("${unprivileged[@]}" "$DAYWELL" --version)" ]] ||
        fail "$1: standard output is not daywell's alone: '$(cat "$work/$1.out")'"
}

# The estimate for this machine: what the run's build took, cold, with -j
# $(nproc) (measured, tools/bootstrap), and some margin.
processors=$(nproc)
if ((processors == 1)); then
    on="1 processor"
else
    on="$processors processors"
fi
estimate="up to about $((20 + (60 + processors - 1) / processors)) seconds on $on"

# took_line NAME: the last line of the run's standard error says how long it
# took, no longer than the run itself; the lines before it in $progress.
took_line() {
    local last said_took
    last=$(tail -n 1 "$work/$1.err")
    progress=$(sed '$d' "$work/$1.err" | tail -n +2)
    if [[ ! $last =~ ^Daywell\ built\ in\ ([0-9]+)\ seconds?\.$ ]]; then
        fail "$1: the last line on standard error is '$last', not how long the build took"
        return
    fi
    said_took=${BASH_REMATCH[1]}
    ((said_took <= $(cat "$work/$1.took"))) ||
        fail "$1: it says the build took $said_took s, but the whole run took $(cat "$work/$1.took") s"
}

# 1. The first run: one line on what and how long, then the build's progress,
# then how long it took.
bootstrap_run first
first_line=$(head -n 1 "$work/first.err")
[[ $first_line == "Building Daywell in $DAYWELL_RUN_BUILD/, the program and its terminal and window modules only: $estimate this first time, later runs start at once." ]] ||
    fail "the first line on standard error is '$first_line'"
took_line first
if grep -v -E '^\[ *[0-9]+%\] ' <<<"$progress"; then
    fail "the lines above, after the first, are not the build's progress"
fi
grep -q -E '^\[ *[0-9]+%\] Building CXX object ' <<<"$progress" || fail "no compile is shown"
[[ $(tail -n 1 <<<"$progress") =~ Built\ target\ daywell$ ]] ||
    fail "the progress does not end with daywell built: $(tail -n 1 <<<"$progress")"
grep -q -E '^\[ *[0-9]+%\] Built target daywell-window$' <<<"$progress" || fail "the window module was not built"
grep -q -E '^\[ *[0-9]+%\] Built target daywell-terminal$' <<<"$progress" ||
    fail "the terminal module was not built"

# 2. Only what running needs was built: the targets daywell depends on, and
# none of the tests, benchmarks, fuzzers, developer tools or install data.
mapfile -t built < <(sed -n 's/^\[ *[0-9]*%\] Built target //p' <<<"$progress" | sort -u)
for target in "${built[@]}"; do
    case $target in
        daywell | daywell-window | daywell_window | daywell_window_open | daywell-png | daywell_png | \
            daywell-terminal | daywell_terminal | daywell_terminal_open | daywell_frontends | \
            daywell_module_front_end | daywell_line | daywell_line_text | daywell_services | \
            daywell_offset_clock | \
            daywell_layer_check | daywell_embed_font | \
            daywell_calendar | daywell_devices | daywell_surface | daywell_screens | daywell_entry | \
            daywell_program | daywell_answer | daywell_core) ;;
        *) fail "the first run built $target, which running does not need" ;;
    esac
done
for unwanted in daywell_tests daywell-snap daywell_bench daywell_fuzz_keys; do
    [[ ! -e $DAYWELL_RUN_BUILD/$unwanted ]] || fail "the first run built $unwanted"
done
[[ -x $DAYWELL_RUN_BUILD/daywell ]] || fail "no $DAYWELL_RUN_BUILD/daywell"
[[ -f $DAYWELL_RUN_BUILD/daywell-window.so ]] || fail "no $DAYWELL_RUN_BUILD/daywell-window.so"
[[ -f $DAYWELL_RUN_BUILD/daywell-terminal.so ]] || fail "no $DAYWELL_RUN_BUILD/daywell-terminal.so"
for option in DAYWELL_BUILD_TESTS DAYWELL_BUILD_BENCH DAYWELL_BUILD_FUZZERS; do
    grep -qx "$option:BOOL=OFF" "$DAYWELL_RUN_BUILD/CMakeCache.txt" || fail "the run's build has $option on"
done
grep -qx "DAYWELL_WITH_WINDOW:BOOL=ON" "$DAYWELL_RUN_BUILD/CMakeCache.txt" ||
    fail "the run's build has no window front end"

# 3. The second run: nothing built, nothing said.
stamps() {
    stat -c '%n %Y.%s' "$DAYWELL_RUN_BUILD/daywell" "$DAYWELL_RUN_BUILD/daywell-window.so" \
        "$DAYWELL_RUN_BUILD/daywell-terminal.so"
}
before=$(stamps)
bootstrap_run second
[[ ! -s $work/second.err ]] || fail "the second run said:"$'\n'"$(cat "$work/second.err")"
[[ $(stamps) == "$before" ]] || fail "the second run built the program or its modules again"

# 4. After a change (here the program's main object gone, which leaves the
# source tree alone): what changed is built, said in the same way.
main_object=$(find "$DAYWELL_RUN_BUILD" -name 'main.cpp.o' -path '*daywell.dir*' | head -n 1)
[[ -n $main_object ]] || fail "no object of main.cpp in $DAYWELL_RUN_BUILD"
rm -f "$main_object"
bootstrap_run changed
[[ $(head -n 1 "$work/changed.err") == "Building Daywell in $DAYWELL_RUN_BUILD/, the program and its terminal and window modules only: what changed, $estimate." ]] ||
    fail "after a change, the first line on standard error is '$(head -n 1 "$work/changed.err")'"
took_line changed
grep -q -E '^\[ *[0-9]+%\] Building CXX object .*main\.cpp\.o$' <<<"$progress" ||
    fail "after a change, main.cpp is not compiled again"

rm -rf "$DAYWELL_RUN_BUILD"
finish

# Sourced by the end-to-end tests: what every one of them needs.
#   unprivileged        the command prefix that runs a program without the
#                       privilege to set the machine's clock
#   find_libfaketime F  sets libfaketime to the path of libfaketime's F
#                       (libfaketime.so.1 or libfaketimeMT.so.1), or stops
#   fail MESSAGE        counts a failure; failures holds the count
#   finish              ends the test: status 1 after any failure
#   run ARGS...         runs $DAYWELL with ARGS through run_prefix (unprivileged
#                       unless the test sets it): its outputs in $work/out and
#                       $work/err, its exit status in $status
#   expect STATUS WHAT  counts a failure unless $status is STATUS
#   work_folder         makes the test's work folder, $work, removed on exit

# Called by a test that keeps no other trap on EXIT (one that does makes
# $work and removes it in its own): sourcing this file sets no trap.
work_folder() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
}

# Dropping a capability from the bounding set needs CAP_SETPCAP; a user
# without it has no clock privilege to drop, and gains none through exec.
if setpriv --bounding-set -sys_time -- true 2>/dev/null; then
    unprivileged=(setpriv --bounding-set -sys_time --)
else
    unprivileged=(setpriv --no-new-privs --)
fi
# CAP_SYS_TIME is capability 25: it must be out of the effective set.
common_effective=$("${unprivileged[@]}" awk '/^CapEff:/ { print $2 }' /proc/self/status)
if (((16#$common_effective >> 25) & 1)); then
    echo "$(basename "$0" .sh): cannot drop the clock privilege; not running daywell" >&2
    exit 1
fi

# libfaketime is preloaded directly rather than through the faketime wrapper,
# whose shared memory can collide with a stale one of a reused process id.
find_libfaketime() {
    libfaketime=""
    local candidate
    for candidate in "/usr/lib/"*"/faketime/$1" "/usr/lib/faketime/$1"; do
        if [[ -e $candidate ]]; then
            libfaketime=$candidate
            return
        fi
    done
    echo "$(basename "$0" .sh): libfaketime is not installed (the faketime package)" >&2
    exit 1
}

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

run_prefix=("${unprivileged[@]}")
status=0
run() {
    set +e
    "${run_prefix[@]}" "$DAYWELL" "$@" >"$work/out" 2>"$work/err"
    status=$?
    set -e
}
expect() {
    [[ $status -eq $1 ]] || fail "$2: status $status, want $1 ($(cat "$work/err"))"
}

test_name=${test_name:-$(basename "$0" .sh)}
finish() {
    if ((failures > 0)); then
        echo "$test_name: $failures check(s) failed" >&2
        exit 1
    fi
    echo "$test_name: all checks passed"
}

# Sourced by the end-to-end tests that run daywell with --set-system-clock:
# a virtual wall clock (virtual_clock.c, built here) preloaded into daywell, in
# a user namespace of its own, where the process holds CAP_SYS_TIME over that
# namespace only and the kernel refuses it a write of the real clock. The
# machine's clock is never written.
#   virtual_clock        the path of the built clock, for LD_PRELOAD
#   in_namespace         the command prefix that runs a program in the namespace
#   virtual_clock_env Z T  sets virtual_env to the environment that makes the
#                        true time start at the UTC moment T in the zone Z,
#                        with the writes logged to $work/clock.log
#   expect_clock_back W  the clock was written twice (the correction and the
#                        write-back) and ends at the true time
# Needs $work, fail and finish (common.bash). Where no user namespace can be
# made, the test stops there, passing, and says so.

virtual_clock=$work/virtual_clock.so
"${CC:-cc}" -shared -fPIC -O2 -o "$virtual_clock" "$(dirname "${BASH_SOURCE[0]}")/virtual_clock.c"
if ! namespace_map=$(unshare -U -r cat /proc/self/uid_map 2>/dev/null); then
    echo "$test_name: no user namespace can be made here; the runs with the privilege are skipped"
    finish
    exit 0
fi
if [[ $(echo $namespace_map) == "0 0 4294967295" ]]; then
    fail "unshare -U did not make a user namespace of its own: not running daywell with the privilege"
    finish
fi
in_namespace=(unshare -U -r --)

virtual_clock_env() {
    rm -f "$work/clock.log"
    local offset=$(($(date -u -d "$2" +%s) - $(date +%s)))
    [[ $(DAYWELL_VIRTUAL_CLOCK_OFFSET=$offset LD_PRELOAD=$virtual_clock date -u +%Y) == "${2:0:4}" ]] ||
        fail "the virtual clock is not the one date reads"
    virtual_env=("LD_PRELOAD=$virtual_clock" "DAYWELL_VIRTUAL_CLOCK_OFFSET=$offset"
                 "DAYWELL_VIRTUAL_CLOCK_LOG=$work/clock.log" "TZ=$1")
}

# expect_clock_back WHAT: the virtual clock was written twice, the correction
# and the write-back, and is now at the true time (within the write itself).
expect_clock_back() {
    local writes
    writes=$(wc -l <"$work/clock.log" 2>/dev/null || echo 0)
    [[ $writes == 2 ]] || fail "$1: $writes writes of the clock, expected 2"
    local left
    left=$(tail -n 1 "$work/clock.log" 2>/dev/null || echo none)
    if [[ ! $left =~ ^-?[0-9]+$ ]] || ((${left#-} > 500000000)); then
        fail "$1: the clock is left $left ns off the true time"
    else
        echo "$1: the clock ended $left ns from the true time"
    fi
}


#!/usr/bin/env bash
# Standard input at its end (the display still a terminal) ends Daywell in the
# orderly way, after the keys that came before the end: on the results screen
# with exit status 0, as any key there; before it with status 1 and one line on
# standard error that says what was still to be given.
source "$(dirname "$0")/terminal_harness.bash"

# KEYS|STATUS|WHAT STANDARD ERROR SAYS (nothing for a finished run)
endings=(
    "|1|daywell: the input ended before today's date was confirmed"
    "n|1|daywell: the input ended before today's date was given"
    "y03-2|1|daywell: the input ended before the sobriety date was given"
    "y03-20-1991|0|"
)
for ending in "${endings[@]}"; do
    IFS='|' read -r typed want said <<<"$ending"
    printf '%s' "$typed" >"$work/keys"
    : >"$work/output"
    start_daywell --stdin "$work/keys"
    wait_for_exit 10
    [[ $status == "$want" ]] || fail "input '$typed': exit status $status, expected $want"
    expect_terminal_restored
    if [[ -n $said ]]; then
        screen | grep -qxF "$said" || fail "input '$typed': '$said' is not shown after the end"
    elif screen | grep -qF "daywell:"; then
        fail "input '$typed': a finished run said '$(screen | grep -F "daywell:")'"
    fi
    if [[ $typed == y03-20-1991 ]]; then
        grep -qF "2,645" "$work/output" || fail "the results screen was not shown before the end"
    fi
    stop_tmux
done
finish

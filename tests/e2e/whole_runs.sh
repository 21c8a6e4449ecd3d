#!/usr/bin/env bash
# The whole runs of tests/whole_runs/runs.txt through daywell-snap, compared
# byte for byte with the screens, texts and endings recorded in
# tests/whole_runs/screens.sha256. `whole_runs.sh --record` writes that file
# afresh (for a change that means to alter a screen).
set -euo pipefail

: "${DAYWELL_SNAP:?the path of the daywell-snap binary}"
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"

table_dir="$(dirname "${BASH_SOURCE[0]}")/../whole_runs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

while read -r name today keys; do
    [[ -z $name || $name == \#* ]] && continue
    "${unprivileged[@]}" "$DAYWELL_SNAP" --today "$today" --keys "$keys" --out "$work/runs/$name" \
        || fail "$name: daywell-snap ended with status $?"
done <"$table_dir/runs.txt"

(cd "$work/runs" && find . -type f | LC_ALL=C sort | xargs sha256sum) >"$work/screens.sha256"

if [[ ${1:-} == --record ]]; then
    cp "$work/screens.sha256" "$table_dir/screens.sha256"
    echo "recorded $(wc -l <"$table_dir/screens.sha256") files"
    exit 0
fi
if ! diff -u "$table_dir/screens.sha256" "$work/screens.sha256" >&2; then
    fail "the whole runs' screens differ from those recorded"
fi
finish

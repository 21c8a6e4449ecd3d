#!/usr/bin/env bash
# The whole runs of tests/whole_runs/runs.txt through daywell-snap, compared
# byte for byte with what is recorded: every screen's text and every run's
# ending as text files under tests/whole_runs/screens/ (NAME/NNNN.txt,
# NAME/exit.txt), so that a changed screen shows as a diff, and the pictures
# as checksums in tests/whole_runs/pictures.sha256. `whole_runs.sh --record`
# writes both afresh (for a change that means to alter a screen).
set -euo pipefail

: "${DAYWELL_SNAP:?the path of the daywell-snap binary}"
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"

table_dir="$(dirname "${BASH_SOURCE[0]}")/../whole_runs"
work_folder

while read -r name today keys; do
    [[ -z $name || $name == \#* ]] && continue
    "${unprivileged[@]}" "$DAYWELL_SNAP" --today "$today" --keys "$keys" --out "$work/runs/$name" \
        || fail "$name: daywell-snap ended with status $?"
done <"$table_dir/runs.txt"

# The texts as they are, the pictures as checksums.
mkdir "$work/screens"
(cd "$work/runs" && find . -type f -name '*.txt' -print0 | xargs -0 cp --parents -t "$work/screens")
(cd "$work/runs" && find . -type f -name '*.png' | LC_ALL=C sort | xargs sha256sum) \
    >"$work/pictures.sha256"

if [[ ${1:-} == --record ]]; then
    rm -rf "$table_dir/screens"
    cp -r "$work/screens" "$table_dir/screens"
    cp "$work/pictures.sha256" "$table_dir/pictures.sha256"
    echo "recorded $(find "$table_dir/screens" -type f | wc -l) texts and" \
        "$(wc -l <"$table_dir/pictures.sha256") pictures"
    exit 0
fi
if ! diff -ru "$table_dir/screens" "$work/screens" >&2; then
    fail "the whole runs' screen texts or endings differ from those recorded (the diff above)"
fi
if ! diff -u "$table_dir/pictures.sha256" "$work/pictures.sha256" >&2; then
    fail "the whole runs' pictures differ from those recorded"
fi
finish

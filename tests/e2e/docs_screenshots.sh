#!/usr/bin/env bash
# The README's screenshots are what the program draws: daywell-snap runs the
# real program headless on the README's example (today 06-15-1998, "y", then
# the sobriety date 03-20-1991), and its first picture (the title screen) and
# its last (the results screen) must equal docs/title.png and docs/results.png
# pixel for pixel.
#
#   tests/e2e/docs_screenshots.sh --update   writes the pictures anew
#   (with DAYWELL_SNAP set to the daywell-snap to use).
set -euo pipefail

: "${DAYWELL_SNAP:?the path of daywell-snap}"
source_dir=${DAYWELL_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
docs=$source_dir/docs

source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
work_folder

"$DAYWELL_SNAP" --today 06-15-1998 --keys "y03-20-1991" --out "$work" >/dev/null
mapfile -t frames < <(cd "$work" && ls [0-9]*.png | LC_ALL=C sort)
((${#frames[@]} >= 2)) || { echo "FAIL: daywell-snap drew ${#frames[@]} screens" >&2; exit 1; }
first=${frames[0]%.png}
last=${frames[-1]%.png}

# The frames are the screens the README says they are.
grep -q 'Is this correct \[y/n\]?' "$work/$first.txt" || fail "the first screen is not the title screen"
grep -q 'CONGRATULATIONS!' "$work/$last.txt" || fail "the last screen is not the results screen"
grep -q '7 years, 2 months, and 27 days!' "$work/$last.txt" || fail "the last screen is not the README's answer"

if [[ ${1:-} == --update ]]; then
    mkdir -p "$docs"
    cp "$work/$first.png" "$docs/title.png"
    cp "$work/$last.png" "$docs/results.png"
    echo "wrote $docs/title.png and $docs/results.png"
    exit "$failures"
fi

same_picture() {  # WANT GOT: the same size and every pixel the same colour
    local want=$1 got=$2 differing
    cmp -s "$want" "$got" && return 0
    [[ $(identify -format '%wx%h' "$want") == "$(identify -format '%wx%h' "$got")" ]] || return 1
    differing=$(compare -metric AE "$want" "$got" null: 2>&1) || true
    [[ $differing == 0 ]]
}

for pair in "title.png:$first.png" "results.png:$last.png"; do
    committed=$docs/${pair%%:*}
    drawn=$work/${pair#*:}
    if [[ ! -f $committed ]]; then
        fail "$committed is missing (run this script with --update)"
    elif ! same_picture "$committed" "$drawn"; then
        cp "$drawn" "${TMPDIR:-/tmp}/daywell-${pair%%:*}"
        fail "$committed differs from what daywell-snap draws now" \
            "(kept as ${TMPDIR:-/tmp}/daywell-${pair%%:*}; --update writes it)"
    fi
done

# The README shows both.
for picture in title.png results.png; do
    grep -q "](docs/$picture)" "$source_dir/README.md" || fail "README.md does not show docs/$picture"
done

if [[ $failures -gt 0 ]]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "screenshots: docs/title.png and docs/results.png are what the program draws"

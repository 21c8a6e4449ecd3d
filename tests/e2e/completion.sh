#!/usr/bin/env bash
# Shell completion: bash's function offers exactly the options `daywell --help`
# lists, the forms of --format, the scales of --scale and file names for
# --output; zsh's definition (checked where zsh is installed) names the same
# options and parses.
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
source_dir=${DAYWELL_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"${unprivileged[@]}" "$DAYWELL" --help >"$work/help"
# The options --help lists, one a line, short forms too.
sed -n '/^Options:/,/^$/p' "$work/help" | grep -oE '^  (-[a-zA-Z], )?--[a-z-]+' |
    tr -d ' ' | tr ',' '\n' | LC_ALL=C sort >"$work/want"
[[ $(wc -l <"$work/want") -ge 10 ]] || fail "found only $(wc -l <"$work/want") options in --help"

source "$source_dir/data/daywell.bash-completion"
complete -p daywell | grep -q -- '-F _daywell' || fail "bash: no completion registered for daywell"

completions() {  # WORDS...: what bash offers for the last word
    COMP_WORDS=(daywell "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _daywell
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

diff -u "$work/want" <(completions -) >&2 || fail "bash: the options offered differ from --help's"
[[ $(completions --print 03-20-1991 --fo) == $'--forget\n--format' ]] || fail "bash: --fo offers '$(completions --fo)'"
[[ $(completions --print --format '') == $'days\njson\nline\npng\ntext' ]] || fail "bash: --format offers '$(completions --format '')'"
[[ $(completions --print --format=j) == json ]] || fail "bash: --format=j offers '$(completions --format=j)'"
[[ $(completions --print --format=png --scale 1) == $'1\n10' ]] || fail "bash: --scale 1 offers '$(completions --scale 1)'"
touch "$work/card.png"
[[ $(completions --print --output "$work/ca") == "$work/card.png" ]] || fail "bash: --output offers no file names"
[[ -z $(completions --remember '') ]] || fail "bash: --remember offers '$(completions --remember '')'"

if command -v zsh >/dev/null; then
    zsh -n "$source_dir/data/_daywell" || fail "zsh: the completion does not parse"
    grep -oE -- "(^|[^a-z-])--[a-z][a-z-]*" "$source_dir/data/_daywell" | grep -oE -- '--[a-z-]+' | LC_ALL=C sort -u >"$work/zsh"
    grep -- '^--' "$work/want" | LC_ALL=C sort -u | diff -u - "$work/zsh" >&2 || fail "zsh: the options differ from --help's"
    grep -q -- '{-h,--help}' "$source_dir/data/_daywell" && grep -q -- '{-V,--version}' "$source_dir/data/_daywell" ||
        fail "zsh: -h or -V missing"
else
    echo "completion: zsh is not installed; its definition is not checked" >&2
fi
finish

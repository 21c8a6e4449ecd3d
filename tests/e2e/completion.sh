#!/usr/bin/env bash
# Shell completion: bash's function offers exactly the options `daywell --help`
# lists, the forms of --format, the scales of --scale and file names for
# --output; zsh's definition (checked where zsh is installed) names the same
# options and parses. Then both as a person meets them: command lines typed
# into a real interactive bash (with bash-completion and without) and zsh,
# whose line editors split the words themselves, "=" included.
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
source_dir=${DAYWELL_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"

work_folder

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
# The forms the program takes, as it names them when it refuses one.
formats=$({ "${unprivileged[@]}" "$DAYWELL" --print --format=none 2>&1 || true; } | sed -n 's/.*it is \(.*\) or \([a-z]*\)$/\1, \2/p' |
    tr -d ' ' | tr ',' '\n' | LC_ALL=C sort)
[[ $(wc -l <<<"$formats") -ge 6 ]] || fail "the forms of --format: '$formats'"
[[ $(completions --print --format '') == "$formats" ]] || fail "bash: --format offers '$(completions --format '')'"
[[ $(completions --print --format=j) == json ]] || fail "bash: --format=j offers '$(completions --format=j)'"
[[ $(completions --print --format=png --scale 1) == $'1\n10' ]] || fail "bash: --scale 1 offers '$(completions --scale 1)'"
touch "$work/card.png"
[[ $(completions --print --output "$work/ca") == "$work/card.png" ]] || fail "bash: --output offers no file names"
[[ -z $(completions --remember '') ]] || fail "bash: --remember offers '$(completions --remember '')'"

# After --name: the names of the counters kept, read from the daywell found on
# PATH (the one typed), each quoted for the line; none when nothing is kept.
mkdir "$work/bin"
ln -s "$DAYWELL" "$work/bin/daywell"
export PATH="$work/bin:$PATH" XDG_CONFIG_HOME=$work/xdg
[[ -z $(completions --print --name '') ]] || fail "bash: --name offers '$(completions --print --name '')' with nothing kept"
for name in alcohol "my habit" Ωmega_2; do
    "${unprivileged[@]}" "$DAYWELL" --remember 2020-01-01 --today 2021-01-01 --name "$name" ||
        fail "cannot remember the counter '$name'"
done
"${unprivileged[@]}" "$DAYWELL" --remember 2020-01-01 --today 2021-01-01
[[ $(completions --print --name '') == $'alcohol\nmy\\ habit\nΩmega_2' ]] ||
    fail "bash: --name offers '$(completions --print --name '')'"
[[ $(completions --history --name=m) == 'my\ habit' ]] || fail "bash: --name=m offers '$(completions --history --name=m)'"

if command -v zsh >/dev/null; then
    zsh -n "$source_dir/data/_daywell" || fail "zsh: the completion does not parse"
    grep -oE -- "(^|[^a-z-])--[a-z][a-z-]*" "$source_dir/data/_daywell" | grep -oE -- '--[a-z-]+' | LC_ALL=C sort -u >"$work/zsh"
    grep -- '^--' "$work/want" | LC_ALL=C sort -u | diff -u - "$work/zsh" >&2 || fail "zsh: the options differ from --help's"
    grep -q -- '{-h,--help}' "$source_dir/data/_daywell" && grep -q -- '{-V,--version}' "$source_dir/data/_daywell" ||
        fail "zsh: -h or -V missing"
    zsh_formats=$(sed -n 's/.*--format=.*:format:(\([a-z ]*\)).*/\1/p' "$source_dir/data/_daywell" | tr ' ' '\n' |
        LC_ALL=C sort)
    [[ $zsh_formats == "$formats" ]] || fail "zsh: the forms of --format are '$zsh_formats'"
else
    echo "completion: zsh is not installed; its definition is not checked" >&2
fi

# Typed into real interactive shells (tests/e2e/shell_line.py): each line with
# its Tab keys, and the arguments it ends with, or the completions it shows.
typed=(
    "daywell --print --format=j{tab}|--print --format=json"
    "daywell --print --format=i{tab}|--print --format=ics"
    "daywell --print --format j{tab}|--print --format json"
    "daywell --print --format=png --scale=1{tab}|--print --format=png --scale=1"
    "daywell --print --output=$work/ca{tab}|--print --output=$work/card.png"
    "daywell --print --output $work/ca{tab}|--print --output $work/card.png"
    "daywell --print --today=2{tab}|--print --today=2"
    "daywell --pri{tab}|--print"
    "daywell --print --name alc{tab}|--print --name alcohol"
    "daywell --history --name Ω{tab}|--history --name Ωmega_2"
)
listed=(  # a line whose completions are listed, and the words of the list
    "daywell --print --format={tab}{tab}|$(tr '\n' ' ' <<<"$formats")"
    "daywell --print --format=png --scale={tab}{tab}|1 2 3 4 5 6 7 8 9 10"
)
# shell_line KIND ENV... -- SHELL...: the rows above typed into SHELL, run
# with the environment variables ENV, checked.
shell_line() {
    local kind=$1 row
    shift
    local variables=()
    while [[ $1 != -- ]]; do
        variables+=("$1")
        shift
    done
    shift
    local lines=()
    for row in "${typed[@]}" "${listed[@]}"; do
        lines+=("${row%%|*}")
    done
    if ! (cd "$work" && env "${variables[@]}" python3 "$here/shell_line.py" "$@" -- "${lines[@]}") \
        >"$work/typed.json" 2>"$work/typed.err"; then
        fail "$kind: $(cat "$work/typed.err")"
        return
    fi
    python3 - "$kind" "$work/typed.json" "${#typed[@]}" "${typed[@]}" "${listed[@]}" <<'PYEOF' || fail "$kind"
import json
import sys

kind, path, count, rows = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
results = [json.loads(line) for line in open(path, encoding="utf-8")]
assert len(results) == len(rows), f"{len(results)} of {len(rows)} lines ran"
wrong = []
for at, (row, result) in enumerate(zip(rows, results)):
    line, want = row.split("|", 1)
    if at < count:
        if result["args"] != want:
            wrong.append(f"{line!r} ran with {result['args']!r}, want {want!r}")
    else:
        # The list is the line after the one typed.
        shown = result["shown"].split("\n")
        listed = set(shown[1].split()) if len(shown) > 1 else set()
        if listed != set(want.split()):
            wrong.append(f"{line!r} listed {sorted(listed)}, want {sorted(want.split())}")
for text in wrong:
    print(f"FAIL: {kind}: {text}", file=sys.stderr)
sys.exit(1 if wrong else 0)
PYEOF
}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
defined='daywell() { printf "ARGS:%s:END\n" "$*"; }'
for loaded in /usr/share/bash-completion/bash_completion ""; do
    [[ -z $loaded || -r $loaded ]] || continue
    printf '%s\n' "${loaded:+source $loaded}" "source '$source_dir/data/daywell.bash-completion'" "$defined" \
        "PS1='PROMPT> '" 'echo READY' >"$work/bashrc"
    shell_line "bash${loaded:+ with bash-completion}" INPUTRC=/dev/null TERM=dumb HOME="$work" -- \
        bash --noprofile --rcfile "$work/bashrc" -i
done
if command -v zsh >/dev/null; then
    mkdir -p "$work/zdot"
    printf '%s\n' "fpath=('$source_dir/data' \$fpath)" 'autoload -Uz compinit && compinit -D -u' \
        'daywell() { print -r -- "ARGS:$*:END" }' "PS1='PROMPT> '" 'print READY' >"$work/zdot/.zshrc"
    # zsh lists the completions at the first Tab.
    listed=("${listed[@]/\{tab\}\{tab\}/\{tab\}}")
    shell_line zsh TERM=dumb HOME="$work" ZDOTDIR="$work/zdot" -- zsh -i
fi
finish

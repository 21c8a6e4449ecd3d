#!/usr/bin/env bash
# `cmake --install` of the build, under a prefix and under DESTDIR + prefix:
# exactly the program, its manual page, the desktop entry, the AppStream
# metainfo, the icon and the copyright and change notes land there, nothing of
# the build; and what landed works where a system would use it: the installed
# program runs, man finds and renders the page, the desktop entry validates and
# starts the window, the metainfo validates with the files it names, and the
# icon's PNG sizes are real pictures in the program's colours. A stripped
# install leaves no symbols and no .comment section in the program and modules.
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
: "${DAYWELL_BUILD_DIR:?the build directory to install from}"

source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
work_folder
find_libfaketime libfaketime.so.1

icon_sizes=(16 24 32 48 64 128 256)
# The metainfo is named by the AppStream id, which follows debian/control.
appstream_id=$(cmake -P "$(dirname "${BASH_SOURCE[0]}")/../../cmake/PackageIdentity.cmake" 2>&1 |
    sed -n 's/^APPSTREAM_ID=//p')
expected_files() {  # the files under the prefix, sorted
    {
        echo bin/daywell
        echo lib/daywell/daywell-png.so
        echo lib/daywell/daywell-terminal.so
        echo lib/daywell/daywell-window.so
        echo share/applications/daywell.desktop
        echo share/bash-completion/completions/daywell
        echo share/doc/daywell/changelog.gz
        echo share/doc/daywell/copyright
        echo share/icons/hicolor/scalable/apps/daywell.svg
        for size in "${icon_sizes[@]}"; do
            echo "share/icons/hicolor/${size}x${size}/apps/daywell.png"
        done
        echo share/man/man1/daywell.1.gz
        echo "share/metainfo/$appstream_id.metainfo.xml"
        echo share/zsh/vendor-completions/_daywell
    } | LC_ALL=C sort
}

# The icon PNGs come from the build's default target when rsvg-convert is there.
if grep -q '^DAYWELL_RSVG_CONVERT:FILEPATH=.*NOTFOUND' "$DAYWELL_BUILD_DIR/CMakeCache.txt"; then
    fail "rsvg-convert was not found when the build was configured (apt-get install librsvg2-bin)"
fi

check_tree() {  # ROOT: the installed prefix
    local root=$1 listed
    listed=$(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
    if [[ $listed != "$(expected_files)" ]]; then
        fail "installed under $root:"$'\n'"$(diff <(expected_files) <(echo "$listed") || true)"
    fi
    [[ -x $root/bin/daywell ]] || fail "$root/bin/daywell is not executable"
}

# 1. A plain prefix, and the same prefix below DESTDIR (as a package build does).
cmake --install "$DAYWELL_BUILD_DIR" --prefix "$work/plain" >/dev/null
check_tree "$work/plain"
DESTDIR="$work/stage" cmake --install "$DAYWELL_BUILD_DIR" --prefix /opt/daywell >/dev/null
check_tree "$work/stage/opt/daywell"
[[ $(find "$work/stage" -mindepth 1 -maxdepth 1) == "$work/stage/opt" ]] ||
    fail "DESTDIR install wrote outside DESTDIR/opt: $(ls "$work/stage")"

prefix=$work/plain

# 2. The installed program is the built one.
want_version=$("${unprivileged[@]}" "$DAYWELL" --version)
got_version=$("$prefix/bin/daywell" --version) || fail "installed daywell --version failed"
[[ $got_version == "$want_version" ]] || fail "installed --version '$got_version', built '$want_version'"

# 3. man finds the page through the prefix's man directory and renders it cleanly.
found=$(MANPATH="$prefix/share/man" man -w daywell 2>&1) || fail "man -w daywell: $found"
[[ $found == "$prefix/share/man/man1/daywell.1.gz" ]] || fail "man -w daywell gave '$found'"
warnings=$(zcat "$prefix/share/man/man1/daywell.1.gz" | groff -man -ww -z 2>&1)
[[ -z $warnings ]] || fail "groff warns about the manual page:"$'\n'"$warnings"
page=$(MANPATH="$prefix/share/man" MANWIDTH=80 man daywell 2>/dev/null | col -bx)
for section in NAME SYNOPSIS DESCRIPTION KEYS OPTIONS 'THE DATE CORRECTION' EXAMPLES 'EXIT STATUS' FILES; do
    grep -qx "$section" <<<"$page" || fail "the manual page has no $section section"
done
sed -n '/^FILES$/,/^[A-Z]/p' <<<"$page" | grep -q 'daywell/sobriety-date' || fail "FILES does not name the remembered date's file"
grep -q 'daywell - tell how long you have been sober' <<<"$page" || fail "the NAME line is missing"
grep -q 'CAP_SYS_TIME' <<<"$page" || fail "the manual page does not name CAP_SYS_TIME"
# The page's example is what --print really prints for it (today fixed at the date it names).
example=$(sed -n '/^ *\$ daywell --print 03-20-1991$/,/in 2,355 days$/p' <<<"$page" | sed '1d; s/^ *//')
answer=$(env LD_PRELOAD="$libfaketime" FAKETIME="@1998-06-15 12:00:00" \
    "${unprivileged[@]}" "$prefix/bin/daywell" --print 03-20-1991)
[[ -n $example && $example == "$answer" ]] ||
    fail "the manual page's --print example differs from the program:"$'\n'"$(diff <(echo "$example") <(echo "$answer") || true)"

# 4. The desktop entry: valid, starts the window, names the installed icon.
desktop=$prefix/share/applications/daywell.desktop
if command -v desktop-file-validate >/dev/null; then
    report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
    [[ -z $report ]] || fail "desktop-file-validate: $report"
else
    fail "desktop-file-validate is missing (apt-get install desktop-file-utils)"
fi
grep -qx 'Exec=daywell --window' "$desktop" || fail "the desktop entry does not run 'daywell --window'"
grep -qx 'Icon=daywell' "$desktop" || fail "the desktop entry's icon is not 'daywell'"
grep -qx 'Terminal=false' "$desktop" || fail "the desktop entry asks for a terminal"
grep -qx 'Name=Daywell' "$desktop" || fail "the desktop entry is not named Daywell"

# 5. The AppStream metainfo, validated with the tree it is installed in: the
# desktop entry it launches and the icon are there.
# The one remark it may make: the id's domain is a placeholder it does not know.
status=0
report=$(appstreamcli validate-tree --no-net --pedantic --no-color "$prefix" 2>&1) || status=$?
remarks=$(grep -E '^ *[EWIP]: ' <<<"$report" | grep -v ' cid-maybe-not-rdns ' || true)
[[ $status == 0 && -z $remarks ]] || fail "appstreamcli validate-tree (status $status):"$'\n'"$report"

# 6. The icon: a square SVG, and PNGs of their nominal sizes holding black, the
# green (0, 170, 0) and the cyan (0, 170, 170) as solid, opaque pixels.
python3 - "$prefix/share/icons/hicolor/scalable/apps/daywell.svg" <<'EOF' || fail "the SVG icon"
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
x, y, w, h = (float(v) for v in root.get("viewBox").split())
assert w == h, f"viewBox {w} x {h} is not square"
text = open(sys.argv[1]).read().lower()
for colour in ("#000000", "#00aa00", "#00aaaa"):
    assert colour in text, f"{colour} is not used"
EOF
for size in "${icon_sizes[@]}"; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/daywell.png
    [[ -f $png ]] || continue
    dims=$(identify -format '%wx%h' "$png" 2>&1) || fail "identify $png: $dims"
    [[ $dims == "${size}x${size}" ]] || fail "the ${size}x${size} icon is $dims"
    if ((size >= 48)); then
        colours=$(convert "$png" -depth 8 -format %c histogram:info:- 2>&1)
        for colour in '#000000FF' '#00AA00FF' '#00AAAAFF'; do
            count=$(grep -o "[0-9]*: ([^)]*) $colour" <<<"$colours" | cut -d: -f1 || true)
            [[ -n $count && $count -ge $((size * size / 50)) ]] ||
                fail "the ${size}x${size} icon has ${count:-no} pixels of $colour"
        done
    fi
done

# 7. A stripped install: no symbols, no .comment or .note section, the build ids kept.
cmake --install "$DAYWELL_BUILD_DIR" --prefix "$work/stripped" --strip >/dev/null
check_tree "$work/stripped"
for binary in bin/daywell lib/daywell/daywell-window.so lib/daywell/daywell-terminal.so; do
    sections=$(readelf --section-headers --wide "$work/stripped/$binary")
    for unneeded in .comment .note .symtab; do
        grep -qF " $unneeded " <<<"$sections" && fail "the stripped install's $binary has a $unneeded section"
    done
    grep -qF ' .note.gnu.build-id ' <<<"$sections" || fail "the stripped install's $binary lost its build id"
done
"$work/stripped/bin/daywell" --version >/dev/null || fail "the stripped program does not run"

if [[ $failures -gt 0 ]]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "install: all checks passed"

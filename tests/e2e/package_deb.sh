#!/usr/bin/env bash
# The Debian package, built as a maintainer builds it (package_build.bash:
# dpkg-buildpackage over an export of the tree) and checked as a packager
# would: lintian --pedantic -I finds nothing at all to say of the binary
# upload or of the source package (whose overrides each say why); its name and
# control fields, Built-Using naming the console-data that the build read the
# font from; dependencies that are the runtime libraries of SDL2, libpng,
# ncursesw, tinfo and the C runtime and nothing of the build; its files and their modes;
# a hardened, stripped program whose debugging symbols are in the -dbgsym
# package; the manual page and the changelog gzipped reproducibly, the
# changelog debian/changelog of this version. apt-get then resolves an install
# of it in simulation only.
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
: "${DAYWELL_SOURCE_DIR:?the source directory}"
: "${DAYWELL_BUILD_DIR:?the build directory}"

source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
source "$(dirname "${BASH_SOURCE[0]}")/package_build.bash"

work_folder
package_deb "$work"
# The source package too (dpkg-buildpackage -S), from an export of its own.
package_export "$work/source/daywell"
(cd "$work/source/daywell" && dpkg-buildpackage -S -us -uc >"$work/source.log" 2>&1) ||
    fail "dpkg-buildpackage -S failed:"$'\n'"$(cat "$work/source.log")"

# 0. lintian, as strict as it goes, reports no tag of any level (E, W, I, P,
# and the experimental X), and no parse or check error of its own, on the
# binary upload (the package and its -dbgsym) and on the source package.
for changes in "$work/daywell_${version}_${arch}.changes" "$work/source/daywell_${version}_source.changes"; do
    if ! report=$(lintian --pedantic -I -E --tag-display-limit 0 "$changes" 2>&1); then
        fail "lintian $(basename "$changes") failed:"$'\n'"$report"
    fi
    # (It warns that it runs as root; that is this machine, not the package.)
    report=$(grep -v '^running with root privileges is not recommended!$' <<<"$report" || true)
    [[ -z $report ]] || fail "lintian --pedantic -I $(basename "$changes") reports:"$'\n'"$report"
done
# Nothing is hidden from it in the binary package: it carries no overrides.
overridden=$(lintian --pedantic -I -E --show-overrides --tag-display-limit 0 "$deb" 2>/dev/null | sed -n 's/^O: //p')
[[ -z $overridden ]] || fail "lintian's overridden remarks:"$'\n'"$overridden"
# The source package's overrides each follow a comment that says why.
overrides=$DAYWELL_SOURCE_DIR/debian/source/lintian-overrides
if [[ -f $overrides ]]; then
    unexplained=$(awk '/^#/ { said = 1; next } /^[^#[:space:]]/ { if (!said) print; said = 0; next } { said = 0 }' "$overrides")
    [[ -z $unexplained ]] || fail "lintian overrides without a comment:"$'\n'"$unexplained"
fi
# Every source of the project was compiled with the hardening flags.
python3 - "$package_tree"/obj-*/compile_commands.json "$package_tree" <<'PY' ||
import json, sys
commands, source = json.load(open(sys.argv[1])), sys.argv[2]
ours = [c for c in commands if c["file"].startswith(source + "/src/")]
bad = [c["file"] for c in ours
       if not all(flag in c["command"].split() for flag in ("-D_FORTIFY_SOURCE=2", "-fstack-protector-strong", "-O2"))]
if not ours or bad:
    print("not hardened:", bad or "no sources", file=sys.stderr)
    sys.exit(1)
PY
    fail "the package's build did not compile every source with the hardening flags"
# No maintainer scripts: nothing runs when the package is installed or removed.
control_files=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep . | sort | tr '\n' ' ')
[[ $control_files == "control md5sums " ]] || fail "the package's control files are: $control_files"

# 1. Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == daywell ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), the project is $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture: $(field Architecture)"
maintainer=$(cmake -P "$DAYWELL_SOURCE_DIR/cmake/PackageIdentity.cmake" 2>&1 | sed -n 's/^MAINTAINER=//p')
[[ $(field Maintainer) == "$maintainer" ]] || fail "Maintainer: '$(field Maintainer)', debian/control has '$maintainer'"
[[ $(field Section) == utils ]] || fail "Section: $(field Section)"
# Built-Using: the source package and version of the installed package that
# owns the font file this build embedded, as dpkg itself tells them.
font=$(sed -n 's/^DAYWELL_FONT_FILE:FILEPATH=//p' "$package_tree"/obj-*/CMakeCache.txt)
owner=$(dpkg-query --search "$(readlink -f "$font")" | cut -d: -f1)
[[ $owner == console-data ]] || fail "the font $font is in '$owner', not console-data"
want_built_using=$(dpkg-query --show --showformat='${source:Package} (= ${source:Version})' "$owner")
[[ $(field Built-Using) == "$want_built_using" ]] ||
    fail "Built-Using: '$(field Built-Using)', the build read the font of $want_built_using"
description=$(field Description)
[[ $(head -n1 <<<"$description") == 'tells how long you have been sober' ]] ||
    fail "the Description's summary is '$(head -n1 <<<"$description")'"
if awk 'length > 80 { bad = 1 } END { exit !bad }' <<<"$description"; then
    fail "the Description has lines over 80 columns"
fi

# 2. Dependencies: each runtime library the program and its modules link, as
# packages (SDL2 for the window module, ncursesw and tinfo for the terminal's), each named
# once.
depends=$(field Depends)
mapfile -t names < <(tr ',' '\n' <<<"$depends" | sed 's/([^)]*)//; s/|.*//; s/ //g' | grep .)
# (No libstdc++6: the program and each module link the C++ runtime into
# themselves, see cmake/Modules.cmake.)
for needed in libc6 libsdl2-2.0-0 libpng16-16 libncursesw6 libtinfo6; do
    printf '%s\n' "${names[@]}" | grep -qx "$needed" || fail "Depends lacks $needed: $depends"
done
repeated=$(printf '%s\n' "${names[@]}" | sort | uniq -d)
[[ -z $repeated ]] || fail "Depends names $repeated more than once: $depends"
for name in "${names[@]}"; do
    case $name in
        *-dev | zlib1g | libgtest* | libbenchmark* | console-data | cmake | librsvg*)
            fail "Depends names $name, a package of the build: $depends" ;;
        libc6 | libsdl2-2.0-0 | libpng16-16 | libncursesw6 | libtinfo6) ;;
        *) fail "Depends names $name, which the program does not link: $depends" ;;
    esac
done
# ...and they are exactly what the binaries' own dynamic sections ask for.
extract=$work/root
dpkg-deb -x "$deb" "$extract"
program=$extract/usr/bin/daywell
module=$extract/usr/lib/daywell/daywell-window.so
png_module=$extract/usr/lib/daywell/daywell-png.so
terminal_module=$extract/usr/lib/daywell/daywell-terminal.so
needed_libs=$(objdump -p "$program" "$module" "$png_module" "$terminal_module" |
    awk '$1 == "NEEDED" { print $2 }' | sort -u)
objdump -p "$module" | awk '$1 == "NEEDED" { print $2 }' | grep -q '^libSDL2-2\.0\.so\.0$' ||
    fail "the window module does not link SDL2"
objdump -p "$terminal_module" | awk '$1 == "NEEDED" { print $2 }' | grep -q '^libncursesw\.so\.6$' ||
    fail "the terminal module does not link ncursesw"
owner_of() {  # LIBRARY: the installed package that holds it (/lib is /usr/lib here)
    local path candidate
    path=$(ldconfig -p | awk -v lib="$1" '$1 == lib { print $NF; exit }')
    [[ -n $path ]] || return 0
    for candidate in "$path" "/usr$path" "$(readlink -f "$path")"; do
        if dpkg -S "$candidate" >/dev/null 2>&1; then
            dpkg -S "$candidate" | head -n1 | cut -d: -f1
            return 0
        fi
    done
}
for lib in $needed_libs; do
    owner=$(owner_of "$lib")
    [[ -n $owner ]] || { fail "no package owns $lib"; continue; }
    printf '%s\n' "${names[@]}" | grep -qx "$owner" || fail "$lib is in $owner, which Depends lacks"
done

# 3. Files: exactly the installed program and its data, under /usr, owned by
# root, the program executable and everything else read-only data.
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | LC_ALL=C sort)
appstream_id=$(cmake -P "$DAYWELL_SOURCE_DIR/cmake/PackageIdentity.cmake" 2>&1 | sed -n 's/^APPSTREAM_ID=//p')
want=$(
    {
        echo ./usr/bin/daywell
        echo ./usr/lib/daywell/daywell-png.so
        echo ./usr/lib/daywell/daywell-terminal.so
        echo ./usr/lib/daywell/daywell-window.so
        echo ./usr/share/applications/daywell.desktop
        echo ./usr/share/bash-completion/completions/daywell
        echo ./usr/share/doc/daywell/changelog.gz
        echo ./usr/share/doc/daywell/copyright
        echo ./usr/share/icons/hicolor/scalable/apps/daywell.svg
        for size in 16 24 32 48 64 128 256; do
            echo "./usr/share/icons/hicolor/${size}x${size}/apps/daywell.png"
        done
        echo ./usr/share/man/man1/daywell.1.gz
        echo "./usr/share/metainfo/$appstream_id.metainfo.xml"
        echo ./usr/share/zsh/vendor-completions/_daywell
    } | LC_ALL=C sort
)
[[ $files == "$want" ]] || fail "the package's files:"$'\n'"$(diff <(echo "$want") <(echo "$files") || true)"
while read -r mode owner _ _ _ path _; do
    [[ $owner == root/root ]] || fail "$path is owned by $owner"
    case $mode:$path in
        d*:*) [[ $mode == drwxr-xr-x ]] || fail "directory $path has mode $mode" ;;
        *:./usr/bin/daywell) [[ $mode == -rwxr-xr-x ]] || fail "$path has mode $mode" ;;
        *) [[ $mode == -rw-r--r-- ]] || fail "$path has mode $mode" ;;
    esac
done <<<"$listing"

# 4. The program and its modules: stripped of symbols and of the
# sections nothing reads, and hardened: bound now with a read-only relocation
# table, position-independent, their stacks protected, the program's buffer
# functions fortified.
for binary in "$program" "$module" "$png_module" "$terminal_module"; do
    name=${binary#"$extract"/}
    if file "$binary" | grep -q 'not stripped'; then
        fail "$name is not stripped"
    fi
    sections=$(readelf --section-headers --wide "$binary")
    for unneeded in .comment .note .symtab .debug_info; do
        if grep -qF " $unneeded " <<<"$sections"; then
            fail "$name has a $unneeded section"
        fi
    done
    grep -qF ' .note.gnu.build-id ' <<<"$sections" || fail "$name lost its build id"
    dynamic=$(readelf --dynamic "$binary")
    grep -q 'FLAGS.*NOW' <<<"$dynamic" || fail "$name is not bound now (-z now)"
    readelf --program-headers --wide "$binary" | grep -q GNU_RELRO || fail "$name has no RELRO segment"
    grep -q '__stack_chk_fail' <<<"$(readelf --dyn-syms --wide "$binary")" || fail "$name has no stack protector"
done
grep -q 'FLAGS_1.*PIE' <<<"$(readelf --dynamic "$program")" || fail "the program is not position-independent"

# ...and their debugging symbols are in the -dbgsym package, found by build id
# as gdb looks for them, each with the debugging information of its binary.
[[ $(dpkg-deb -f "$dbgsym" Package) == daywell-dbgsym ]] || fail "the -dbgsym package is $(dpkg-deb -f "$dbgsym" Package)"
[[ $(dpkg-deb -f "$dbgsym" Depends) == "daywell (= $version)" ]] || fail "daywell-dbgsym depends on $(dpkg-deb -f "$dbgsym" Depends)"
dpkg-deb -x "$dbgsym" "$work/dbgsym"
for binary in "$program" "$module" "$png_module" "$terminal_module"; do
    name=${binary#"$extract"/}
    id=$(readelf --notes "$binary" | awk '/Build ID:/ { print $3 }')
    debug=$work/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
    if [[ -z $id || ! -f $debug ]]; then
        fail "the -dbgsym package has no symbols for $name (build id '$id')"
        continue
    fi
    sections=$(readelf --section-headers --wide "$debug" 2>/dev/null)
    grep -qF ' .debug_info ' <<<"$sections" || fail "$name's symbols have no .debug_info"
    grep -qF ' .symtab ' <<<"$sections" || fail "$name's symbols have no symbol table"
done
grep -q '__[a-z]*_chk@' <<<"$(readelf --dyn-syms --wide "$program")" ||
    fail "the program calls no fortified function (_FORTIFY_SOURCE)"

# 5. The manual page and the changelog: gzipped at the highest level (XFL 2)
# without the file's name or time (-n), so the same text gives the same bytes;
# the changelog is debian/changelog, whose latest entry is this version.
for gz in usr/share/man/man1/daywell.1.gz usr/share/doc/daywell/changelog.gz; do
    read -r -a head < <(od -An -tu1 -N10 "$extract/$gz")
    ((head[0] == 31 && head[1] == 139)) || { fail "$gz is not gzip"; continue; }
    ((head[3] & 8)) && fail "$gz stores a file name (gzip without -n)"
    ((head[4] + head[5] + head[6] + head[7] == 0)) || fail "$gz stores a time (gzip without -n)"
    ((head[8] == 2)) || fail "$gz is not compressed at level 9 (XFL ${head[8]})"
done
zcat "$extract/usr/share/doc/daywell/changelog.gz" >"$work/changelog"
parsed=$(dpkg-parsechangelog --file "$work/changelog" --show-field Version 2>&1) ||
    fail "dpkg-parsechangelog: $parsed"
project_version=$(sed -n 's/^project(daywell VERSION \([0-9.]*\).*/\1/p' "$DAYWELL_SOURCE_DIR/CMakeLists.txt")
[[ $parsed == "$project_version" ]] || fail "the changelog's latest version is '$parsed', the project is $project_version"
cmp -s "$work/changelog" "$DAYWELL_SOURCE_DIR/debian/changelog" || fail "the packaged changelog is not debian/changelog"
cmp -s <(zcat "$extract/usr/share/man/man1/daywell.1.gz") "$DAYWELL_SOURCE_DIR/data/daywell.1" ||
    fail "the packaged manual page is not data/daywell.1"

# 6. What the package holds works: the program and its manual page.
got=$("$extract/usr/bin/daywell" --version | head -n1) || fail "the packaged daywell --version failed"
[[ $got == "daywell $version" ]] || fail "the packaged daywell --version printed '$got'"
page=$(MANWIDTH=80 man -l "$extract/usr/share/man/man1/daywell.1.gz" 2>&1 | col -bx)
grep -q '^ *daywell - tell how long you have been sober' <<<"$page" || fail "man -l of the packaged page: $page"

# 7. apt-get would install it: simulated, so nothing changes on this machine.
if simulated=$(apt-get install --simulate --no-install-recommends "$deb" 2>&1); then
    grep -q -e '^Inst daywell ' -e '^daywell is already the newest version' <<<"$simulated" || fail "apt-get --simulate would not install daywell:"$'\n'"$simulated"
else
    fail "apt-get --simulate install of the package failed:"$'\n'"$simulated"
fi

if [[ $failures -gt 0 ]]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "Debian package $(basename "$deb"): all checks passed"

#!/usr/bin/env bash
# The Debian package, built as a release would build it (its own build
# directory, with the window front end) and checked with dpkg-deb: its name
# and control fields, its files and their modes, and dependencies that are the
# runtime libraries of SDL2, ncursesw and the C and C++ runtimes and nothing of
# the build. apt-get then resolves an install of it in simulation only: nothing
# is installed on this machine.
set -euo pipefail

: "${DAYWELL:?the path of the daywell binary}"
: "${DAYWELL_SOURCE_DIR:?the source directory}"
: "${DAYWELL_BUILD_DIR:?the build directory}"

source "$(dirname "${BASH_SOURCE[0]}")/common.bash"

# The package's own build stays between runs, so a second run is incremental;
# it runs niced, beside the other tests.
build=$DAYWELL_BUILD_DIR/deb-package
cmake -S "$DAYWELL_SOURCE_DIR" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDAYWELL_WITH_WINDOW=ON -DDAYWELL_BUILD_TESTS=OFF -DDAYWELL_BUILD_BENCH=OFF \
    -DDAYWELL_BUILD_FUZZERS=OFF >"$build.log" 2>&1 || { cat "$build.log" >&2; exit 1; }
nice -n 10 cmake --build "$build" -j "$(nproc)" >>"$build.log" 2>&1 || { cat "$build.log" >&2; exit 1; }
rm -f "$build"/daywell_*.deb
(cd "$build" && cpack -G DEB) >>"$build.log" 2>&1 || { cat "$build.log" >&2; exit 1; }

version=$(sed -n 's/^project(daywell VERSION \([0-9.]*\).*/\1/p' "$DAYWELL_SOURCE_DIR/CMakeLists.txt")
arch=$(dpkg --print-architecture)
deb=$build/daywell_${version}_${arch}.deb
if [[ ! -f $deb ]]; then
    echo "FAIL: no $deb; cpack made: $(ls "$build"/*.deb 2>/dev/null)" >&2
    exit 1
fi

# 1. Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == daywell ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), the project is $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture: $(field Architecture)"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ $(field Section) == utils ]] || fail "Section: $(field Section)"
description=$(field Description)
[[ $(head -n1 <<<"$description") == 'tells how long you have been sober' ]] ||
    fail "the Description's summary is '$(head -n1 <<<"$description")'"
if awk 'length > 80 { bad = 1 } END { exit !bad }' <<<"$description"; then
    fail "the Description has lines over 80 columns"
fi

# 2. Dependencies: each runtime library the program links, as packages.
depends=$(field Depends)
mapfile -t names < <(tr ',' '\n' <<<"$depends" | sed 's/([^)]*)//; s/|.*//; s/ //g' | grep .)
# (ncursesw and terminfo's library are linked into the program itself unless
# DAYWELL_STATIC_RUNTIME is off, see cmake/StartUp.cmake; libstdc++6 is the
# window module's.)
for needed in libc6 libstdc++6 libsdl2-2.0-0; do
    printf '%s\n' "${names[@]}" | grep -qx "$needed" || fail "Depends lacks $needed: $depends"
done
for name in "${names[@]}"; do
    case $name in
        *-dev | libpng* | zlib1g | libgtest* | libbenchmark* | console-data | cmake | librsvg*)
            fail "Depends names $name, a package of the build: $depends" ;;
        libc6 | libstdc++6 | libgcc-s1 | libsdl2-2.0-0 | libncursesw6 | libtinfo6) ;;
        *) fail "Depends names $name, which the program does not link: $depends" ;;
    esac
done
# ...and they are exactly what the binary's own dynamic section asks for.
extract=$(mktemp -d)
trap 'rm -rf "$extract"' EXIT
dpkg-deb -x "$deb" "$extract"
needed_libs=$(objdump -p "$extract/usr/bin/daywell" | awk '$1 == "NEEDED" { print $2 }' | sort)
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
want=$(
    {
        echo ./usr/bin/daywell
        echo ./usr/lib/daywell/daywell-window.so
        echo ./usr/share/applications/daywell.desktop
        echo ./usr/share/doc/daywell/CHANGELOG.md
        echo ./usr/share/doc/daywell/copyright
        echo ./usr/share/icons/hicolor/scalable/apps/daywell.svg
        for size in 16 24 32 48 64 128 256; do
            echo "./usr/share/icons/hicolor/${size}x${size}/apps/daywell.png"
        done
        echo ./usr/share/man/man1/daywell.1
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
if file "$extract/usr/bin/daywell" | grep -q 'not stripped'; then
    fail "the packaged program is not stripped"
fi

# 4. What the package holds works: the program and its manual page.
got=$("$extract/usr/bin/daywell" --version) || fail "the packaged daywell --version failed"
[[ $got == "daywell $version" ]] || fail "the packaged daywell --version printed '$got'"
page=$(MANWIDTH=80 man -l "$extract/usr/share/man/man1/daywell.1" 2>&1 | col -bx)
grep -q '^ *daywell - tell how long you have been sober' <<<"$page" || fail "man -l of the packaged page: $page"

# 5. apt-get would install it: simulated, so nothing changes on this machine.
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

#!/usr/bin/env bash
# The package is reproducible: two builds of the same tree, each a clean
# export (package_build.bash) built by dpkg-buildpackage in a folder of its
# own, which differ in that folder and its depth, the umask and the modes and
# times of the exported files, the time zone, the locale, the number of jobs
# and the environment, give byte for byte the same daywell and daywell-dbgsym
# packages. Every file in them carries the time of debian/changelog's latest
# entry (SOURCE_DATE_EPOCH, which dpkg-buildpackage takes from it: none is
# given here). When they differ, the files that differ are named.
#   DAYWELL_SOURCE_DIR  the source tree (this checkout by default)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export DAYWELL_SOURCE_DIR=${DAYWELL_SOURCE_DIR:-$(dirname "$(dirname "$here")")}
export DAYWELL_BUILD_DIR=${DAYWELL_BUILD_DIR:-$DAYWELL_SOURCE_DIR/build}
test_name=$(basename "$0" .sh)
source "$here/common.bash"
source "$here/package_build.bash"

work_folder

# build NAME FOLDER UMASK TZ LOCALE JOBS: exports the tree into FOLDER and
# builds it there, with a plain environment of those; the packages land
# beside the tree, the log in $work/NAME.log.
build() {
    local name=$1 folder=$2 mask=$3 zone=$4 locale=$5 jobs=$6
    (
        umask "$mask"
        package_export "$folder/daywell"
        if [[ $name == second ]]; then
            # As a checkout made at another time under that umask would be.
            find "$folder/daywell" -type f -exec chmod g+w {} + -exec touch {} +
        fi
        cd "$folder/daywell"
        env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$folder" TZ="$zone" LC_ALL="$locale" \
            DEB_BUILD_OPTIONS="nocheck parallel=$jobs" nice -n 10 dpkg-buildpackage -us -uc -b
    ) >"$work/$name.log" 2>&1 || { tail -n 40 "$work/$name.log" >&2; fail "the $name build failed"; }
}
first_folder=$work/a
second_folder=$work/second/build/of/the/same/tree
build first "$first_folder" 0022 UTC C.UTF-8 "$(nproc)" &
first=$!
build second "$second_folder" 0002 Pacific/Kiritimati POSIX 3 &
second=$!
wait "$first" || failures=$((failures + 1))
wait "$second" || failures=$((failures + 1))
((failures == 0)) || finish

version=$(dpkg-parsechangelog --file "$DAYWELL_SOURCE_DIR/debian/changelog" --show-field Version)
arch=$(dpkg --print-architecture)
epoch=$(dpkg-parsechangelog --file "$DAYWELL_SOURCE_DIR/debian/changelog" --show-field Timestamp)
for package in daywell daywell-dbgsym; do
    name=${package}_${version}_${arch}.deb
    a=$first_folder/$name b=$second_folder/$name
    [[ -f $a && -f $b ]] || { fail "$name was not built twice"; continue; }
    if cmp -s "$a" "$b"; then
        echo "$name: the same in both builds, sha256 $(sha256sum <"$a" | cut -d' ' -f1)"
    else
        # What differs: the control files and each file of the contents.
        mkdir -p "$work/x/$package/a" "$work/x/$package/b"
        dpkg-deb -R "$a" "$work/x/$package/a"
        dpkg-deb -R "$b" "$work/x/$package/b"
        differing=$(diff -rq "$work/x/$package/a" "$work/x/$package/b" 2>&1 | sed "s|$work/x/$package/[ab]||g" || true)
        listing=$(diff <(dpkg-deb -c "$a") <(dpkg-deb -c "$b") || true)
        fail "$name differs between the builds:"$'\n'"${differing:-(no file: its modes, owners or times)}"$'\n'"$listing"
    fi
    # Every file and folder of it carries the changelog's time.
    stamps=$(dpkg-deb --fsys-tarfile "$a" | tar -tv --full-time --utc | awk '{ print $4 " " $5 }' | sort -u)
    [[ $stamps == "$(date -u -d "@$epoch" '+%F %T')" ]] ||
        fail "$name's files carry the times"$'\n'"$stamps"$'\n'"not only debian/changelog's $(date -u -d "@$epoch" '+%F %T')"
done
finish

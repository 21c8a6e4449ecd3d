#!/usr/bin/env bash
# The package's own tests (debian/tests), run by Debian's autopkgtest as a
# distribution runs them: the package built (package_build.bash) and
# installed, with each test's dependencies, in a throw-away root
# (package_root.bash), never on this machine; autopkgtest runs there on the
# root itself (its null runner) from a copy of the source tree, and every
# test must pass: none failed, none skipped. Its logs and the window's
# screenshots are kept in the build directory (autopkgtest/).
#   DAYWELL_SOURCE_DIR  the source tree (this checkout by default)
#   DAYWELL_BUILD_DIR   where the package is built (build/ of it by default)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export DAYWELL_SOURCE_DIR=${DAYWELL_SOURCE_DIR:-$(dirname "$(dirname "$here")")}
export DAYWELL_BUILD_DIR=${DAYWELL_BUILD_DIR:-$DAYWELL_SOURCE_DIR/build}
test_name=$(basename "$0" .sh)
source "$here/common.bash"
source "$here/package_build.bash"
source "$here/package_root.bash"
throwaway_root "$@"

# Installed on this machine: taken out of the root first, so that the tests
# run on the package just built.
if in_root dpkg-query --show daywell >/dev/null 2>&1; then
    in_root dpkg --purge daywell >/dev/null
fi
# The tree's copy is the test's own: autopkgtest reads debian/tests from it.
package_export "$work/tmp/source"
status=0
in_root autopkgtest --no-built-binaries --output-dir /tmp/autopkgtest \
    "$deb" /tmp/source/ -- null >"$work/tmp/autopkgtest.log" 2>&1 || status=$?
kept=$DAYWELL_BUILD_DIR/autopkgtest
rm -rf "$kept"
cp -r "$work/tmp/autopkgtest" "$kept" 2>/dev/null || mkdir -p "$kept"
cp "$work/tmp/autopkgtest.log" "$kept/log"

# The summary: one line a test, each PASS.
summary=$(cat "$kept/summary" 2>/dev/null || true)
want_tests=$(sed -n 's/^Tests: *//p' "$DAYWELL_SOURCE_DIR/debian/tests/control" | tr ' ' '\n' | grep . | LC_ALL=C sort)
got_tests=$(awk '$2 == "PASS" { print $1 }' <<<"$summary" | LC_ALL=C sort)
if [[ $status != 0 || $got_tests != "$want_tests" ]]; then
    tail -n 60 "$kept/log" >&2
    fail "autopkgtest (status $status) passed only:"$'\n'"${got_tests:-nothing}"$'\n'"of:"$'\n'"$want_tests"$'\n'"$summary"
fi
echo "$summary"
umount --recursive --lazy "$root"
finish

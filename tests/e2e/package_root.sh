#!/usr/bin/env bash
# The Debian package installed and removed as a system does it, in a
# throw-away root (package_root.bash: a copy-on-write view of this machine in
# a mount namespace of the test's own), so that dpkg, its dependency checks
# and the triggers of man-db and the desktop run for real while this machine
# itself is never changed. Installed, the package's files
# are where it says, dpkg calls it installed, `daywell --version` and
# `--print` answer, man finds the page, `daywell --terminal` shows through the
# installed terminal module, and `daywell --window` opens the window through
# the installed module and SDL (package_window.bash, under Xvfb).
# Removed with dpkg -r, it leaves nothing behind: none of its paths, nothing in
# dpkg's records but its log, no new directory, and no file of the root
# changed unless it is a cache that names it no more.
set -euo pipefail

: "${DAYWELL_SNAP:?the path of daywell-snap}"
: "${DAYWELL_SOURCE_DIR:?the source directory}"
: "${DAYWELL_BUILD_DIR:?the build directory}"

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/common.bash"
source "$here/package_build.bash"
test_name=$(basename "$0" .sh)

source "$here/package_root.bash"
throwaway_root "$@"

# What the root holds that this machine does not, before and after.
changes() {
    (cd "$upper" && find . -mindepth 1 -printf '%y %p\n' | LC_ALL=C sort)
}
before=$(changes)
if in_root dpkg-query --show daywell >/dev/null 2>&1; then
    # Installed on this machine: taken out of the root first, so that the
    # install below starts from a machine without it.
    in_root dpkg --purge daywell >/dev/null
    before=$(changes)
fi

# 1. dpkg -i: its dependencies hold, and it is installed.
if ! report=$(in_root dpkg --install "$deb" 2>&1); then
    fail "dpkg -i:"$'\n'"$report"
    finish
fi
[[ $(in_root dpkg-query --show --showformat='${Status}' daywell) == "install ok installed" ]] ||
    fail "dpkg does not call daywell installed"
version=$(dpkg-deb --field "$root$deb" Version)
mapfile -t paths < <(dpkg-deb --contents "$root$deb" | awk '{ print substr($6, 2) }' | grep -v '^/$')
for path in "${paths[@]}"; do
    [[ -e $root$path ]] || fail "installed, $path is missing"
done
listed=$(in_root dpkg --listfiles daywell | grep -vx '/\.' | LC_ALL=C sort)
[[ $listed == "$(printf '%s\n' "${paths[@]%/}" | LC_ALL=C sort)" ]] ||
    fail "dpkg -L daywell is not the package's contents"

# 2. The installed program answers, and man finds its page.
got=$(in_root daywell --version 2>&1 | head -n1) || fail "daywell --version: $got"
[[ $got == "daywell $version" ]] || fail "daywell --version printed '$got'"
find_libfaketime libfaketime.so.1
answer=$(in_root env LD_PRELOAD="$libfaketime" FAKETIME="@1998-06-15 12:00:00" \
    "${unprivileged[@]}" daywell --print 03-20-1991 2>&1) || fail "daywell --print: $answer"
grep -qx '7 years, 2 months, and 27 days!' <<<"$answer" || fail "daywell --print 03-20-1991 answered:"$'\n'"$answer"
page=$(in_root man -w daywell 2>&1) || fail "man -w daywell: $page"
[[ $page == /usr/share/man/man1/daywell.1.gz ]] || fail "man -w daywell found '$page'"

# The terminal, through the installed module: on script's pseudo-terminal
# (80 x 24, too small, so the module's own message shows), its input at an end
# at once, before the question is answered (status 1).
status=0
shown=$(in_root "${unprivileged[@]}" script -qec "TERM=xterm daywell --terminal </dev/null" /dev/null \
    </dev/null 2>&1) || status=$?
[[ $status == 1 ]] && grep -qaF "daywell: the input ended before today's date was confirmed" <<<"$shown" ||
    fail "daywell --terminal: status $status: $(cat -v <<<"$shown")"
grep -qaF "Daywell needs a terminal of 80 x 30." <<<"$shown" ||
    fail "daywell --terminal did not show the terminal:"$'\n'"$(cat -v <<<"$shown")"

# 3. The window, through the installed module.
if ! in_root env DAYWELL=/usr/bin/daywell DAYWELL_SNAP="$DAYWELL_SNAP" \
    bash "$here/package_window.bash"; then
    fail "daywell --window, installed"
fi

# 4. dpkg -r: nothing of the package is left.
if ! report=$(in_root dpkg --remove daywell 2>&1); then
    fail "dpkg -r:"$'\n'"$report"
fi
state=$(in_root dpkg-query --show --showformat='${Status}' daywell 2>/dev/null || true)
[[ -z $state || $state == "unknown ok not-installed" ]] || fail "after dpkg -r, dpkg has daywell as '$state'"
for path in "${paths[@]}"; do
    # Directories this machine has too (/usr/bin, the icon theme's) stay.
    [[ $path == */ && -d $path ]] && continue
    [[ ! -e $root$path ]] || fail "after dpkg -r, $path is still there"
done
compgen -G "$root/var/lib/dpkg/info/daywell.*" >/dev/null && fail "dpkg still keeps files of daywell: $(ls "$root"/var/lib/dpkg/info/daywell.*)"
after=$(changes)
while read -r type path; do
    path=${path#.}
    [[ $path == *daywell* ]] && { fail "after dpkg -r, the root has $path"; continue; }
    case $type in
        d) [[ -d /$path ]] || fail "after dpkg -r, the root has a new directory $path" ;;
        f)
            cmp -s "$root$path" "$path" && continue
            case $path in
                /var/log/dpkg.log | /var/lib/dpkg/status-old) continue ;;  # dpkg's history
                # man-db's database keeps the bytes of deleted records: man
                # itself is asked below.
                /var/cache/man/*.db) continue ;;
            esac
            if grep -q -a daywell "$root$path"; then
                fail "after dpkg -r, $path (changed) still names daywell"
            fi
            ;;
    esac
done < <(comm -13 <(echo "$before") <(echo "$after"))

page=$(in_root man -w daywell 2>/dev/null) && fail "after dpkg -r, man -w daywell still finds $page"
# man-db's dpkg trigger updates its index without purging it (mandb -p), and
# leaves the purge to its daily run: once that has run, whatis knows nothing
# of daywell.
in_root mandb --quiet >/dev/null 2>&1 || true
described=$(in_root whatis daywell 2>/dev/null) && fail "after dpkg -r and mandb, whatis daywell still says: $described"

umount --recursive --lazy "$root"
finish

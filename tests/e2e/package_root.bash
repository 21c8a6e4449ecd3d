# Sourced by the tests that install the Debian package (package_root.sh,
# package_autopkgtest.sh): a throw-away root, a copy-on-write view of this
# machine (overlayfs over /, in a mount namespace of the test's own, entered
# with chroot), in which dpkg, apt and the package's triggers run for real
# while this machine itself is never changed (its /dev and a read-only /sys
# are the root's own).
#   throwaway_root ARGS...  called first with the script's own arguments: the
#                           first time, builds the package (package_build.bash)
#                           and runs the script again in a mount namespace of
#                           its own, then exits with its status; that second
#                           time, mounts the root and returns, with root its
#                           path, work a scratch folder, deb the package and
#                           dbgsym its -dbgsym package as the root sees them
#                           (in its /tmp, the scratch folder's tmp/)
#   in_root COMMAND...      runs a command in the root, with a plain environment
# The checkout and the directory of daywell-snap are seen inside at their own
# paths. Everything is unmounted when the namespace ends with the script.

throwaway_root() {
    if [[ ${1:-} != --inside ]]; then
        work=$(mktemp -d)
        # The root's mounts live in the namespace alone; should one still be
        # seen here, nothing below it is deleted.
        trap 'mountpoint -q "$work/root" || rm -rf --one-file-system "$work"' EXIT
        mkdir -p "$work/tmp"
        chmod 1777 "$work/tmp"
        package_deb "$work/tmp"
        if ! unshare --mount --propagation private true 2>/dev/null; then
            echo "$test_name: cannot make a mount namespace (unshare --mount) for the throw-away root" >&2
            exit 1
        fi
        status=0
        unshare --mount --propagation private bash "$0" --inside "$work" "$deb" "$dbgsym" || status=$?
        exit "$status"
    fi
    work=$2
    deb=/tmp/$(basename "$3")
    dbgsym=/tmp/$(basename "$4")
    root=$work/root
    upper=$work/upper
    mkdir -p "$upper" "$work/overlay-work" "$root"
    if ! mount -t overlay overlay -o "lowerdir=/,upperdir=$upper,workdir=$work/overlay-work" "$root"; then
        echo "$test_name: cannot mount an overlay of / for the throw-away root" >&2
        exit 1
    fi
    # A /dev of the root's own, so that nothing run in it (as root) can
    # replace or remove a device of this machine: the devices programs use,
    # a pseudo-terminal instance of its own, and shared memory.
    mount -t tmpfs -o mode=755,nosuid dev "$root/dev"
    local node name major minor
    for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
        IFS=: read -r name major minor <<<"$node"
        mknod -m 666 "$root/dev/$name" c "$major" "$minor"
    done
    mkdir "$root/dev/pts" "$root/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
    ln -s pts/ptmx "$root/dev/ptmx"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
    ln -s /proc/self/fd "$root/dev/fd"
    ln -s /proc/self/fd/0 "$root/dev/stdin"
    ln -s /proc/self/fd/1 "$root/dev/stdout"
    ln -s /proc/self/fd/2 "$root/dev/stderr"
    mount -t proc proc "$root/proc"
    # A sysfs of the root's own, read-only: what runs inside may look at the
    # devices (SDL, udev's library) but can change none of this machine's.
    mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$root/sys"
    # The tests' own scratch files (the package, X's sockets, screenshots)
    # stay out of the root's changes.
    mount --bind "$work/tmp" "$root/tmp"
    # The checkout and the build are needed inside. One the overlay does not
    # show (under /tmp, which the root has of its own, or on a file system of
    # its own) is bound in, within the namespace alone.
    local dir
    for dir in "$DAYWELL_SOURCE_DIR" ${DAYWELL_SNAP:+"$(dirname "$DAYWELL_SNAP")"}; do
        if [[ ! -d $root$dir ]]; then
            mkdir -p "$root$dir"
            mount --bind "$dir" "$root$dir"
        fi
    done
}

in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 TZ=UTC "$@"
}

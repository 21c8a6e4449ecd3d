# Sourced by the package's end-to-end tests (tests/e2e/package_*.sh): the
# Debian package built as a maintainer builds it, by dpkg-buildpackage from
# an export of the source tree (debian/rules), without running the tests in
# it (DEB_BUILD_OPTIONS=nocheck: the suite that runs this is those tests).
#   package_export DIR  copies the source tree into DIR as a clean export:
#                       the files git tracks or would track (a change not yet
#                       committed included), with their times, and nothing
#                       of a build
#   package_deb DIR     builds the package in a build directory of its own
#                       and copies it to DIR; sets deb to the copy, dbgsym to
#                       the -dbgsym package beside it, version to the
#                       project's version, arch to the machine's architecture
#                       and package_tree to the tree it was built in
# The build directory stays between runs so that a second run is
# incremental (dpkg-buildpackage --no-pre-clean over the build's own folder,
# obj-*, which the export keeps). The tests that use it may run at the same
# time: one builds while the others wait, and each gets its own copy.

: "${DAYWELL_SOURCE_DIR:?the source directory}"
: "${DAYWELL_BUILD_DIR:?the build directory}"

package_export() {
    local into=$1
    mkdir -p "$into"
    if git -C "$DAYWELL_SOURCE_DIR" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$DAYWELL_SOURCE_DIR" && git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' file; do [[ -e $file || -L $file ]] && printf '%s\0' "$file"; done |
            xargs -0 -r cp -a --parents -t "$into")
    else
        # A tree that is no checkout (an unpacked source package): all but builds.
        (cd "$DAYWELL_SOURCE_DIR" && find . -mindepth 1 -maxdepth 1 ! -name 'build*' ! -name 'obj-*' \
            -exec cp -a -t "$into" {} +)
    fi
}

package_deb() {
    local into=$1 build=$DAYWELL_BUILD_DIR/deb-package
    version=$(dpkg-parsechangelog --file "$DAYWELL_SOURCE_DIR/debian/changelog" --show-field Version)
    arch=$(dpkg --print-architecture)
    package_tree=$build/daywell
    mkdir -p "$build"
    (
        flock 9
        {
            # The export afresh, the build's folder kept.
            local kept=$build/obj-kept
            rm -rf "$kept"
            if compgen -G "$package_tree/obj-*" >/dev/null; then
                mkdir "$kept" && mv "$package_tree"/obj-* "$kept/"
            fi
            rm -rf "$package_tree" "$build"/daywell_* "$build"/daywell-dbgsym_*
            package_export "$package_tree"
            if [[ -d $kept ]]; then
                mv "$kept"/obj-* "$package_tree/" && rmdir "$kept"
            fi
            cd "$package_tree" &&
                DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" nice -n 10 \
                    dpkg-buildpackage --no-pre-clean -us -uc -b
        } >"$build.log" 2>&1 || { cat "$build.log" >&2; exit 1; }
        local made=$build/daywell_${version}_${arch}.deb
        local made_dbgsym=$build/daywell-dbgsym_${version}_${arch}.deb
        if [[ ! -f $made || ! -f $made_dbgsym ]]; then
            echo "FAIL: no $made and $made_dbgsym; dpkg-buildpackage made: $(ls "$build"/*.deb 2>/dev/null)" >&2
            exit 1
        fi
        cp "$made" "$made_dbgsym" "$build/daywell_${version}_${arch}.changes" \
            "$build/daywell_${version}_${arch}.buildinfo" "$into/"
    ) 9>"$build.lock" || exit 1
    deb=$into/daywell_${version}_${arch}.deb
    dbgsym=$into/daywell-dbgsym_${version}_${arch}.deb
}

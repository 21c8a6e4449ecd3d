# Sourced by the package's end-to-end tests (tests/e2e/package_*.sh): the
# Debian package built as a release would build it, in a build directory of its
# own (with the window front end, without tests or benchmarks), which stays
# between runs so that a second run is incremental. The tests that use it may
# run at the same time: one builds while the others wait, and each gets its own
# copy of the package.
#   package_deb DIR   builds the package and copies it to DIR; sets deb to the
#                     copy, version to the project's version and arch to the
#                     machine's architecture

: "${DAYWELL_SOURCE_DIR:?the source directory}"
: "${DAYWELL_BUILD_DIR:?the build directory}"

package_deb() {
    local into=$1 build=$DAYWELL_BUILD_DIR/deb-package
    version=$(sed -n 's/^project(daywell VERSION \([0-9.]*\).*/\1/p' "$DAYWELL_SOURCE_DIR/CMakeLists.txt")
    arch=$(dpkg --print-architecture)
    mkdir -p "$build"
    (
        flock 9
        {
            cmake -S "$DAYWELL_SOURCE_DIR" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
                -DDAYWELL_WITH_WINDOW=ON -DDAYWELL_BUILD_TESTS=OFF -DDAYWELL_BUILD_BENCH=OFF \
                -DDAYWELL_BUILD_FUZZERS=OFF &&
                nice -n 10 cmake --build "$build" -j "$(nproc)" &&
                rm -f "$build"/daywell_*.deb &&
                (cd "$build" && cpack -G DEB)
        } >"$build.log" 2>&1 || { cat "$build.log" >&2; exit 1; }
        local made=$build/daywell_${version}_${arch}.deb
        if [[ ! -f $made ]]; then
            echo "FAIL: no $made; cpack made: $(ls "$build"/*.deb 2>/dev/null)" >&2
            exit 1
        fi
        cp "$made" "$into/"
    ) 9>"$build.lock" || exit 1
    deb=$into/daywell_${version}_${arch}.deb
}

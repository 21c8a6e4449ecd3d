# What `cmake --install` puts on the machine: the program and its modules
# (installed from src/), its manual page, its shell completion, the desktop
# entry that opens the window, the AppStream metainfo, the icon, and the
# copyright and change notes. Every path follows the install prefix and
# DESTDIR; nothing of the build (the developer tool daywell-snap, the tests,
# the benchmarks) is installed. The Debian package (debian/) is this install.
set(DAYWELL_DATA_DIR "${PROJECT_SOURCE_DIR}/data")

# The maintainer, the homepage and the AppStream id, from debian/control.
include("${CMAKE_CURRENT_LIST_DIR}/PackageIdentity.cmake")

# The AppStream metainfo, which software centres read, is named by the id and
# names the homepage and the screenshots on it.
set(DAYWELL_METAINFO "${CMAKE_BINARY_DIR}/metainfo/${DAYWELL_APPSTREAM_ID}.metainfo.xml")
configure_file("${DAYWELL_DATA_DIR}/daywell.metainfo.xml.in" "${DAYWELL_METAINFO}" @ONLY)

# The manual page and the change notes are installed gzipped, as Debian keeps
# them: -9 for the smallest file, -n so that neither the name nor the time of
# the copy is stored and the same text always gives the same bytes. The
# program's change notes are its package's own (it is a native package):
# debian/changelog, which is written from CHANGELOG.md
# (cmake/DebianChangelog.cmake), installed as doc/daywell/changelog.gz.
find_program(DAYWELL_GZIP gzip REQUIRED)
set(DAYWELL_COMPRESSED_DIR "${CMAKE_BINARY_DIR}/compressed")
foreach(compressed IN ITEMS data/daywell.1 debian/changelog)
  get_filename_component(name "${compressed}" NAME)
  add_custom_command(
    OUTPUT "${DAYWELL_COMPRESSED_DIR}/${name}.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${DAYWELL_COMPRESSED_DIR}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${PROJECT_SOURCE_DIR}/${compressed}" "${DAYWELL_COMPRESSED_DIR}/${name}"
    COMMAND "${DAYWELL_GZIP}" -9nf "${DAYWELL_COMPRESSED_DIR}/${name}"
    DEPENDS "${PROJECT_SOURCE_DIR}/${compressed}"
    COMMENT "Compressing ${compressed}"
    VERBATIM)
endforeach()
add_custom_target(daywell_compressed_docs ALL
                  DEPENDS "${DAYWELL_COMPRESSED_DIR}/daywell.1.gz" "${DAYWELL_COMPRESSED_DIR}/changelog.gz")

install(FILES "${DAYWELL_COMPRESSED_DIR}/daywell.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
# Shell completion where bash-completion and zsh look for it.
install(FILES "${DAYWELL_DATA_DIR}/daywell.bash-completion"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME daywell)
install(FILES "${DAYWELL_DATA_DIR}/_daywell" DESTINATION "${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions")
install(FILES "${DAYWELL_DATA_DIR}/daywell.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${DAYWELL_METAINFO}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${DAYWELL_DATA_DIR}/daywell.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${PROJECT_SOURCE_DIR}/debian/copyright" "${DAYWELL_COMPRESSED_DIR}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The icon at the fixed sizes menus and docks look for first, rendered from the
# SVG at build time. Without rsvg-convert the scalable icon alone is installed,
# which every current desktop can draw.
set(DAYWELL_ICON_SIZES 16 24 32 48 64 128 256)
find_program(DAYWELL_RSVG_CONVERT rsvg-convert
             DOC "rsvg-convert (Debian package librsvg2-bin), renders the icon at its fixed sizes")
if(DAYWELL_RSVG_CONVERT)
  set(icon_pngs)
  foreach(size IN LISTS DAYWELL_ICON_SIZES)
    set(dir "${CMAKE_BINARY_DIR}/icons/${size}x${size}")
    add_custom_command(
      OUTPUT "${dir}/daywell.png"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
      COMMAND "${DAYWELL_RSVG_CONVERT}" --width ${size} --height ${size}
              --output "${dir}/daywell.png" "${DAYWELL_DATA_DIR}/daywell.svg"
      DEPENDS "${DAYWELL_DATA_DIR}/daywell.svg"
      COMMENT "Rendering the ${size} x ${size} icon"
      VERBATIM)
    list(APPEND icon_pngs "${dir}/daywell.png")
    install(FILES "${dir}/daywell.png" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
  endforeach()
  add_custom_target(daywell_icons ALL DEPENDS ${icon_pngs})
else()
  message(STATUS "rsvg-convert not found (apt-get install librsvg2-bin): installing the scalable icon only")
endif()

# A stripped install (`cmake --install --strip`) also drops the sections that only say which compiler made
# each object (.comment) and the old free-form notes (.note; the build id in
# .note.gnu.build-id stays), as Debian's packages do. This runs after every
# other install rule, so it sees each program and module installed before it.
# (The package is stripped by dh_strip, which drops the same sections and
# keeps the debugging symbols in the -dbgsym package.)
install(CODE "set(DAYWELL_OBJCOPY \"${CMAKE_OBJCOPY}\")")
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(installed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      # The list names each file as under the prefix, without DESTDIR.
      set(installed "$ENV{DESTDIR}${installed}")
      if(NOT IS_SYMLINK "${installed}" AND EXISTS "${installed}")
        file(READ "${installed}" magic LIMIT 4 HEX)
        if(magic STREQUAL "7f454c46")
          execute_process(COMMAND "${DAYWELL_OBJCOPY}" --remove-section=.comment --remove-section=.note
                                  "${installed}" RESULT_VARIABLE status)
          if(NOT status EQUAL 0)
            message(FATAL_ERROR "objcopy could not strip ${installed}")
          endif()
        endif()
      endif()
    endforeach()
  endif()
]])

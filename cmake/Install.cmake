# What `cmake --install` puts on the machine: the program and its window
# module (installed from src/), its manual page, its shell completion, the desktop entry that opens the window, the icon,
# and the copyright and change notes. Every path follows the install prefix and
# DESTDIR; nothing of the build (the developer tool daywell-snap, the tests, the
# benchmarks) is installed.
set(DAYWELL_DATA_DIR "${PROJECT_SOURCE_DIR}/data")

install(FILES "${DAYWELL_DATA_DIR}/daywell.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
# Shell completion where bash-completion and zsh look for it.
install(FILES "${DAYWELL_DATA_DIR}/daywell.bash-completion"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME daywell)
install(FILES "${DAYWELL_DATA_DIR}/_daywell" DESTINATION "${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions")
install(FILES "${DAYWELL_DATA_DIR}/daywell.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${DAYWELL_DATA_DIR}/daywell.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${DAYWELL_DATA_DIR}/copyright" "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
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

# The Debian package: `cpack -G DEB` (or `cmake --build DIR --target package`)
# in a build directory gives DIR/daywell_VERSION_ARCH.deb, installed under /usr.
# Its dependencies are worked out by dpkg-shlibdeps from the libraries the
# program and its modules really link, so nothing of the build is needed to
# run it: the program the C library alone; the terminal module, loaded only
# when the terminal opens, tinfo; the window module SDL2 and the shared C++
# runtime; the PNG module libpng. CPack runs dpkg-shlibdeps over each of them.

# Said when the package is made (not at every configure): a build without the
# window front end makes a package without it.
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/DaywellPackageCheck.cmake")
if(DAYWELL_WITH_WINDOW)
  file(WRITE "${CPACK_PROJECT_CONFIG_FILE}" "")
else()
  file(WRITE "${CPACK_PROJECT_CONFIG_FILE}"
       "message(WARNING \"This build has no window front end, so neither has its package: \"\n"
       "                \"configure with -DDAYWELL_WITH_WINDOW=ON\")\n")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME daywell)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Daywell team")
set(CPACK_PACKAGE_CONTACT "${DAYWELL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tells how long you have been sober")
# One paragraph, wrapped for the package managers' 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Daywell shows today's date and asks whether it is right, takes the\n"
    "sobriety date in a boxed field, and answers with the span in years, months\n"
    "and days and as totals of days, hours, minutes and seconds, with a word of\n"
    "congratulation. It runs in a window or in any terminal, keyboard only, and\n"
    "daywell --print gives the same answer as lines of text.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed stripped: no symbols, and no .comment or .note sections either
# (see the end of Install.cmake).
set(CPACK_STRIP_FILES ON)
# The font the program embeds comes from another package, which the package
# names in its Built-Using field; and no ldconfig scripts (PackageControl.cmake).
set(CPACK_DAYWELL_FONT_FILE "${DAYWELL_FONT_FILE}")
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/PackageControl.cmake")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# `cpack --config CPackSourceConfig.cmake`: the sources alone, without builds.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/")

include(CPack)

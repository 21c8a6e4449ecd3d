# The project's identity, read from the one line that holds it: the
# Maintainer field of debian/control. The project has no domain of its own
# yet, so the address there is a placeholder (under .example); the day it has
# one, that line alone changes (docs/packaging.md), and with it:
#   DAYWELL_MAINTAINER    who answers for the program and its package
#   DAYWELL_DOMAIN        the project's domain: the address's
#   DAYWELL_HOMEPAGE      https://DOMAIN/, named in the AppStream metainfo
#   DAYWELL_APPSTREAM_ID  the domain reversed, then .daywell (AppStream's
#                         reverse-DNS form), which names the metainfo file
# `cmake -P cmake/PackageIdentity.cmake` prints them, one NAME=VALUE a line.
if(NOT DEFINED PROJECT_SOURCE_DIR)
  get_filename_component(PROJECT_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
file(STRINGS "${PROJECT_SOURCE_DIR}/debian/control" daywell_maintainer_line REGEX "^Maintainer:")
if(NOT daywell_maintainer_line MATCHES "^Maintainer: *([^<]*[^< ]) *<([^@>]+@([a-z0-9.-]+))>$")
  message(FATAL_ERROR "debian/control has no 'Maintainer: NAME <ADDRESS>' line: '${daywell_maintainer_line}'")
endif()
set(DAYWELL_MAINTAINER "${CMAKE_MATCH_1} <${CMAKE_MATCH_2}>")
set(DAYWELL_DOMAIN "${CMAKE_MATCH_3}")
set(DAYWELL_HOMEPAGE "https://${DAYWELL_DOMAIN}/")
string(REPLACE "." ";" daywell_labels "${DAYWELL_DOMAIN}")
list(REVERSE daywell_labels)
list(JOIN daywell_labels "." DAYWELL_APPSTREAM_ID)
string(APPEND DAYWELL_APPSTREAM_ID ".daywell")

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(name IN ITEMS MAINTAINER DOMAIN HOMEPAGE APPSTREAM_ID)
    message("${name}=${DAYWELL_${name}}")
  endforeach()
endif()

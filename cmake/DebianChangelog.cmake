# cmake -P cmake/DebianChangelog.cmake
#
# Writes debian/changelog from CHANGELOG.md, which is the source of truth for
# the change notes: run it after each change to CHANGELOG.md or to the
# Maintainer line of debian/control (tests/e2e/package_metadata.sh fails until
# debian/changelog is what this writes). CHANGELOG.md has one section for each
# release, headed `## VERSION (YYYY-MM-DD)`, holding paragraphs and `- ` items
# (continued by lines indented two spaces); each paragraph and item becomes
# one `  * ` entry, wrapped at 80 columns, signed by debian/control's
# Maintainer on the release's date. A section headed `## Unreleased` holds the
# changes since the last release and is left out. The package is native, so
# each release is its own Debian revision, and the latest one's date is the
# package's SOURCE_DATE_EPOCH. The output depends on the input alone.
#
# -DIN=FILE -DOUT=FILE -DMAINTAINER="Name <address>" read and write elsewhere.
get_filename_component(PROJECT_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT DEFINED IN)
  set(IN "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
endif()
if(NOT DEFINED OUT)
  set(OUT "${PROJECT_SOURCE_DIR}/debian/changelog")
endif()
if(NOT DEFINED MAINTAINER)
  include("${CMAKE_CURRENT_LIST_DIR}/PackageIdentity.cmake")
  set(MAINTAINER "${DAYWELL_MAINTAINER}")
endif()
set(PACKAGE daywell)

file(READ "${IN}" text)
# CMake lists are split at semicolons: the text's own stand aside as the
# unit separator, one character as they are, until the output is written.
string(ASCII 31 semicolon)
string(REPLACE ";" "${semicolon}" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(output "")
set(version "")
set(item "")
set(entries "")

# Adds the item gathered so far, wrapped, to the release's entries.
macro(flush_item)
  if(NOT item STREQUAL "")
    string(REGEX REPLACE "[`*]" "" item "${item}")
    string(REGEX REPLACE "  +" " " item "${item}")
    string(STRIP "${item}" item)
    string(REPLACE " " ";" words "${item}")
    set(line "  *")
    foreach(word IN LISTS words)
      string(LENGTH "${line} ${word}" length)
      if(length GREATER 80 AND NOT line MATCHES "^ *\\*?$")
        string(APPEND entries "${line}\n")
        set(line "   ")
      endif()
      string(APPEND line " ${word}")
    endforeach()
    string(APPEND entries "${line}\n")
    set(item "")
  endif()
endmacro()

# Ends the release being read: its heading, entries and sign-off.
macro(flush_release)
  flush_item()
  if(NOT version STREQUAL "")
    if(entries STREQUAL "")
      message(FATAL_ERROR "${IN}: the release ${version} has no notes")
    endif()
    execute_process(COMMAND date -u -R -d "${date}"
                    OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${IN}: the release ${version} has the date '${date}', which is none")
    endif()
    string(APPEND output "${PACKAGE} (${version}) unstable${semicolon} urgency=medium\n\n"
                         "${entries}\n -- ${MAINTAINER}  ${stamp}\n\n")
    set(entries "")
  endif()
endmacro()

foreach(line IN LISTS lines)
  if(line STREQUAL "## Unreleased")
    # Changes made since the last release: no Debian release yet.
    flush_release()
    set(version "")
  elseif(line MATCHES "^## ")
    flush_release()
    if(NOT line MATCHES "^## ([0-9][0-9A-Za-z.+~-]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
      message(FATAL_ERROR "${IN}: the heading '${line}' is not '## VERSION (YYYY-MM-DD)'")
    endif()
    set(version "${CMAKE_MATCH_1}")
    set(date "${CMAKE_MATCH_2}")
  elseif(line MATCHES "^# " OR version STREQUAL "")
    # The title, and anything before the first release.
  elseif(line STREQUAL "")
    flush_item()
  elseif(line MATCHES "^- (.*)")
    set(first "${CMAKE_MATCH_1}")
    flush_item()
    set(item "${first}")
  else()
    string(APPEND item " ${line}")
  endif()
endforeach()
flush_release()

if(output STREQUAL "")
  message(FATAL_ERROR "${IN} names no release")
endif()
string(REGEX REPLACE "\n\n$" "\n" output "${output}")
string(REPLACE "${semicolon}" ";" output "${output}")
file(WRITE "${OUT}" "${output}")

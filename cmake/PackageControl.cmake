# Run by CPack once the .deb is made (CPACK_POST_BUILD_SCRIPTS), for what
# CPack's DEB generator cannot say itself; the package is then put together
# again by dpkg-deb, its files as CPack made them.
#
# - Built-Using: the program embeds the glyphs of a font file that another
#   Debian package ships, so the package declares `Built-Using: SOURCE
#   (= VERSION)` with the source package and version of the installed package
#   that owns the font file this build read (CPACK_DAYWELL_FONT_FILE), asked of
#   dpkg when the package is made.
# - No maintainer scripts: CPack writes a postinst and a postrm that run
#   ldconfig whenever a shared object lies under /usr/lib. The only ones here
#   are the program's modules, which it loads by their paths and which are in
#   no directory the dynamic linker searches, so there is nothing for ldconfig
#   to do (and Debian runs it from a dpkg trigger where there is).
if(NOT CPACK_DAYWELL_FONT_FILE)
  message(FATAL_ERROR "CPACK_DAYWELL_FONT_FILE is not set")
endif()
get_filename_component(font "${CPACK_DAYWELL_FONT_FILE}" REALPATH)
set(built_using "")
execute_process(COMMAND dpkg-query --search "${font}"
                OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(status EQUAL 0)
  string(REGEX REPLACE ":.*" "" owner "${owner}")
  # Built-Using names source packages: the source and source version of the
  # binary package that owns the font.
  execute_process(COMMAND dpkg-query --show "--showformat=\${source:Package} (= \${source:Version})" "${owner}"
                  OUTPUT_VARIABLE source RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT source MATCHES "^[a-z0-9][a-z0-9+.-]+ \\(= [^ )]+\\)$")
    message(FATAL_ERROR "dpkg-query could not tell the source package of ${owner}: '${source}'")
  endif()
  set(built_using "Built-Using: ${source}")
else()
  message(WARNING "No installed package owns the font ${font}, so the package has no Built-Using field")
endif()

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  if(built_using)
    # The field goes in before the package's Section, after the relations.
    file(READ "${tree}/DEBIAN/control" control)
    string(REGEX REPLACE "\nBuilt-Using:[^\n]*" "" control "${control}")
    string(REPLACE "\nSection:" "\n${built_using}\nSection:" control "${control}")
    if(NOT control MATCHES "\nBuilt-Using:")
      message(FATAL_ERROR "${deb}: its control file has no Section field to place Built-Using before")
    endif()
    file(WRITE "${tree}/DEBIAN/control" "${control}")
  endif()
  foreach(script postinst postrm)
    if(EXISTS "${tree}/DEBIAN/${script}")
      # Each line of CPack's scripts (its semicolons split them further).
      file(STRINGS "${tree}/DEBIAN/${script}" pieces)
      foreach(piece IN LISTS pieces)
        string(STRIP "${piece}" piece)
        if(NOT piece MATCHES [[^(|#!/bin/sh|set -e|if \[ "\$1" = "(configure|remove)" \]( *; *then)?|then|ldconfig|fi)$]])
          message(FATAL_ERROR "${deb}: its ${script} does more than run ldconfig: '${piece}'")
        endif()
      endforeach()
      file(REMOVE "${tree}/DEBIAN/${script}")
    endif()
  endforeach()
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build "${tree}" "${deb}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
  if(built_using)
    message(STATUS "${built_using}")
  endif()
endforeach()

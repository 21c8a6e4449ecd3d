# Release builds (Release, RelWithDebInfo, MinSizeRel) are hardened the way
# Debian builds its packages: the compile and link flags come from
# dpkg-buildflags (_FORTIFY_SOURCE, the stack protector, format checks, RELRO),
# asked with hardening=+all so that the program is also bound now (-z now,
# which makes the whole relocation table read-only before main). Optimisation
# and debug information stay the build type's choice, so -O and -g of
# dpkg-buildflags are left out, and so is its -ffile-prefix-map, which only
# renames the build's paths.
#
# Debug builds (-O0, where _FORTIFY_SOURCE does nothing but warn) and
# sanitized builds (the asan and fuzz presets: the sanitizers check memory
# themselves, and fortified calls would hide accesses from them) are left as
# they are.
option(DAYWELL_HARDENING "Build release builds with Debian's hardening flags" ON)

set(daywell_sanitized FALSE)
if("${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}" MATCHES "-fsanitize=")
  set(daywell_sanitized TRUE)
endif()

if(DAYWELL_HARDENING AND NOT daywell_sanitized)
  find_program(DAYWELL_DPKG_BUILDFLAGS dpkg-buildflags
               DOC "dpkg-buildflags (Debian package dpkg-dev), the hardening flags of release builds")
  set(daywell_hardening_compile)
  set(daywell_hardening_link)
  if(DAYWELL_DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                "${DAYWELL_DPKG_BUILDFLAGS}" --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${status})")
      endif()
      separate_arguments(flags UNIX_COMMAND "${flags}")
      list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
      if(kind STREQUAL LDFLAGS)
        list(APPEND daywell_hardening_link ${flags})
      else()
        list(APPEND daywell_hardening_compile ${flags})
      endif()
    endforeach()
  else()
    # The same flags, where Debian's tool is not installed.
    message(STATUS "dpkg-buildflags not found (apt-get install dpkg-dev): using its hardening flags as of Debian 12")
    set(daywell_hardening_compile -Wdate-time -D_FORTIFY_SOURCE=2 -fstack-protector-strong
        -Wformat -Werror=format-security)
    set(daywell_hardening_link -Wl,-z,relro -Wl,-z,now)
  endif()
  list(REMOVE_DUPLICATES daywell_hardening_compile)
  set(release "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  foreach(flag IN LISTS daywell_hardening_compile)
    add_compile_options("$<${release}:${flag}>")
  endforeach()
  foreach(flag IN LISTS daywell_hardening_link)
    add_link_options("$<${release}:${flag}>")
  endforeach()
  if(CMAKE_CONFIGURATION_TYPES OR CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    list(JOIN daywell_hardening_compile " " shown_compile)
    list(JOIN daywell_hardening_link " " shown_link)
    message(STATUS "Release builds hardened with: ${shown_compile} ${shown_link}")
  endif()
endif()

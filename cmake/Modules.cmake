# The one way a module of the program is made: daywell_module(NAME SOURCE LIBRARY).
#
# A module is a front end or writer with a heavy library of its own (curses,
# SDL2, libpng), loaded by the program only when it is wanted, so that no
# other run loads that library. NAME.so is built from SOURCE, which holds the
# module's one entry point, linking LIBRARY, and lands in the build
# directory's top (where the program looks beside itself); it is installed
# read-only, like every shared object Debian installs, in DAYWELL_MODULE_DIR.
#
# Every module follows one rule:
#  - it exports its entry point alone: its own symbols are hidden, and nothing
#    of the static libraries it links is exported (--exclude-libs);
#  - it carries its own private copy of the C++ runtime (-static-libstdc++
#    -static-libgcc), as the program does, so that no run loads the shared
#    libstdc++. Two copies in one process are sound because nothing of the
#    runtime's crosses between the program and a module: only C structs,
#    char buffers and a FrontEnd whose virtual destructor, and so its
#    operator delete, runs in the module; each copy allocates with the C
#    library's malloc;
#  - no exception leaves it: each entry point catches everything, and a front
#    end is guarded (frontends/guarded_front_end.hpp);
#  - it carries the build's mark, DAYWELL_MODULE_MARK, in an ELF note
#    (section .note.daywell, owner "Daywell", type 1), which the program
#    reads from the file and compares with its own before it gives the file
#    to the loader, whose constructors would run at once: the build's version
#    and a digest of the seam's headers (DAYWELL_SEAM_HEADERS), so that a
#    module of another build is refused instead of called with other types;
#  - it is linked with -z defs, so that a call into the program's side, which
#    exports nothing, fails the build rather than the load.
# Sanitized builds keep the shared runtime and leave out -z defs: the
# sanitizers' runtimes replace the allocator and are the program's.

# The headers that declare what crosses between the program and a module (the
# entry points' types and everything they hand over), with every header of
# the project they include, relative to src/: found afresh at each configure,
# which a change to any of them brings about.
set(DAYWELL_SEAM_HEADERS frontends/front_end.hpp services/png/png_module.hpp)
file(GLOB devices_headers CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}/src"
     "${PROJECT_SOURCE_DIR}/src/devices/*.hpp")
list(APPEND DAYWELL_SEAM_HEADERS ${devices_headers})
set(seam_unread ${DAYWELL_SEAM_HEADERS})
set(DAYWELL_SEAM_HEADERS "")
while(seam_unread)
  list(POP_FRONT seam_unread header)
  if(header IN_LIST DAYWELL_SEAM_HEADERS)
    continue()
  endif()
  list(APPEND DAYWELL_SEAM_HEADERS "${header}")
  file(STRINGS "${PROJECT_SOURCE_DIR}/src/${header}" included REGEX "^#include \"")
  foreach(line IN LISTS included)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included_header "${line}")
    list(APPEND seam_unread "${included_header}")
  endforeach()
endwhile()
list(SORT DAYWELL_SEAM_HEADERS)
set(seam_text "")
foreach(header IN LISTS DAYWELL_SEAM_HEADERS)
  file(SHA256 "${PROJECT_SOURCE_DIR}/src/${header}" header_digest)
  string(APPEND seam_text "${header_digest}  ${header}\n")
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${PROJECT_SOURCE_DIR}/src/${header}")
endforeach()
string(SHA256 seam_digest "${seam_text}")
string(SUBSTRING "${seam_digest}" 0 16 seam_digest)
set(DAYWELL_MODULE_MARK "daywell ${PROJECT_VERSION} seam ${seam_digest}")
string(LENGTH "${DAYWELL_MODULE_MARK}" mark_length)
math(EXPR DAYWELL_MODULE_MARK_SIZE "${mark_length} + 1")

function(daywell_module name source library)
  set(mark_source "${CMAKE_CURRENT_BINARY_DIR}/${name}-mark.cpp")
  file(CONFIGURE OUTPUT "${mark_source}" CONTENT
"// The build mark of the module @name@ (made by cmake/Modules.cmake): an ELF
// note, owner \"Daywell\", type 1, that the loader keeps in a PT_NOTE segment.
__asm__(\".pushsection .note.daywell, \\\"a\\\", %note\\n\"
        \".balign 4\\n\"
        \".long 8, @DAYWELL_MODULE_MARK_SIZE@, 1\\n\"
        \".asciz \\\"Daywell\\\"\\n\"
        \".asciz \\\"@DAYWELL_MODULE_MARK@\\\"\\n\"
        \".balign 4\\n\"
        \".popsection\\n\");
" @ONLY)
  add_library(${name} MODULE ${source} "${mark_source}")
  target_link_libraries(${name} PRIVATE ${library} daywell_warnings)
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  daywell_short_start_link(${name})
  if(NOT daywell_startup_sanitized)
    target_link_options(${name} PRIVATE -Wl,-z,defs)
  endif()
  install(TARGETS ${name} LIBRARY DESTINATION "${DAYWELL_MODULE_DIR}"
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

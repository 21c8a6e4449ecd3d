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
#  - it carries the version mark daywell_module_mark, a string the program
#    compares with its own before it looks up the entry point: the build's
#    version and DAYWELL_MODULE_INTERFACE, the number of the entry points'
#    types (raised whenever one of them changes), so that a module of another
#    build is refused instead of called with the wrong types;
#  - it is linked with -z defs, so that a call into the program's side, which
#    exports nothing, fails the build rather than the load.
# Sanitized builds keep the shared runtime and leave out -z defs: the
# sanitizers' runtimes replace the allocator and are the program's.
set(DAYWELL_MODULE_INTERFACE 1)
set(DAYWELL_MODULE_MARK "daywell ${PROJECT_VERSION} interface ${DAYWELL_MODULE_INTERFACE}")

function(daywell_module name source library)
  set(mark_source "${CMAKE_CURRENT_BINARY_DIR}/${name}-mark.cpp")
  file(CONFIGURE OUTPUT "${mark_source}" CONTENT
"// The version mark of the module @name@ (made by cmake/Modules.cmake).
extern \"C\" {
__attribute__((visibility(\"default\"))) extern const char daywell_module_mark[];
const char daywell_module_mark[] = \"@DAYWELL_MODULE_MARK@\";
}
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

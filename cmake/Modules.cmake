# The one way a module of the program is made: daywell_module(NAME SOURCE LIBRARY).
#
# A module is a front end or writer with a heavy library of its own (terminfo,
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
#  - it is linked with -z defs, so that a call into the program's side, which
#    exports nothing, fails the build rather than the load.
# Sanitized builds keep the shared runtime and leave out -z defs: the
# sanitizers' runtimes replace the allocator and are the program's.
function(daywell_module name source library)
  add_library(${name} MODULE ${source})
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

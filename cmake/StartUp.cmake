# How the daywell program and its modules are linked, for a short
# start. Most of a start of `daywell --print` is the dynamic loader's: finding,
# mapping and relocating shared libraries before main. So, in builds that are
# not sanitized:
#
#  - the C++ runtime (libstdc++, libgcc) is linked into the program
#    (-static-libstdc++ -static-libgcc): its thousands of symbol relocations
#    go, and only the parts the program uses are kept;
#  - the program links no library but the C library: the terminal front end,
#    the one user of curses (ncursesw and its terminfo library, libtinfo), is
#    the module daywell-terminal.so, loaded only when the terminal opens, as
#    the window is (frontends/front_end.hpp). ncursesw stays a shared library,
#    linked by the module, since Debian's policy (and lintian) wants no copy of a
#    library embedded in a program;
#  - the linker drops every shared library nothing uses (--as-needed),
#    optimises the symbol tables it writes (-O1), and drops every function and
#    datum nothing reaches (each compiled into a section of its own,
#    -ffunction-sections -fdata-sections, then --gc-sections): a smaller
#    program to map, and fewer symbols of the C library to bind;
#  - calls into shared libraries go straight through the global offset table
#    (-fno-plt), which -z now has filled before main anyway;
#  - the relative relocations are written packed (-z pack-relative-relocs,
#    where the linker knows it): a few hundred bytes for the loader to read
#    rather than 70 KB.
#
# The program's own code keeps clear of std::filesystem and the stream
# library: either brings the C++ runtime's locale machinery along, which would
# treble the program that every start maps and relocates. The answer of a
# plain --print is written without printf too (its dates digit by digit):
# printf's code lies spread over the C library, and reading it in was a good
# part of so short a run.
#
# Every module is linked the same way, with its own private copy of the C++
# runtime (cmake/Modules.cmake).
#
# Sanitized builds (the asan and fuzz presets) keep the ordinary linking: the
# sanitizers' runtimes replace operator new and the allocator, and want the
# shared C++ runtime beside them.
option(DAYWELL_STATIC_RUNTIME
       "Link the C++ runtime into the daywell program and its modules, for a shorter start" ON)

set(daywell_startup_sanitized FALSE)
if("${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}" MATCHES "-fsanitize=")
  set(daywell_startup_sanitized TRUE)
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-fno-plt -ffunction-sections -fdata-sections)
endif()


# The link options of a short start, for the program and each module.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" daywell_packed_relocations)
function(daywell_short_start_link target)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  target_link_options(${target} PRIVATE -Wl,--as-needed,-O1,--gc-sections)
  if(daywell_packed_relocations)
    target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
  endif()
  if(DAYWELL_STATIC_RUNTIME AND NOT daywell_startup_sanitized)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

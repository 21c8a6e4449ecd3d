# How the daywell program is linked, for a short start. Most of a start of
# `daywell --print` is the dynamic loader's: finding, mapping and relocating
# shared libraries before main. So, in builds that are not sanitized:
#
#  - the C++ runtime (libstdc++, libgcc) is linked into the program
#    (-static-libstdc++ -static-libgcc): its thousands of symbol relocations
#    go, and only the parts the program uses are kept;
#  - of ncurses, only its terminfo library (libtinfo) is linked, as a shared
#    library: the terminal front end reads the terminal's description with it
#    and draws without curses. It stays shared, since Debian's policy (and
#    lintian) wants no copy of a library embedded in a program;
#  - the linker drops every shared library nothing uses (--as-needed) and
#    optimises the symbol tables it writes (-O1);
#  - calls into shared libraries go straight through the global offset table
#    (-fno-plt), which -z now has filled before main anyway;
#  - the relative relocations are written packed (-z pack-relative-relocs,
#    where the linker knows it): a few hundred bytes for the loader to read
#    rather than 70 KB.
#
# The program's own code keeps clear of std::filesystem and the stream
# library: either brings the C++ runtime's locale machinery along, which would
# treble the program that every start maps and relocates.
#
# The window module (daywell-window.so) still links SDL2 and the shared C++
# runtime in the ordinary way. That is sound: across the seam pass only a C
# struct, a char buffer and a FrontEnd whose virtual destructor, and so its
# operator delete, runs in the module (devices/front_end.hpp). The program's
# own copy of the runtime exports nothing, so the module's C++ calls all bind
# to the shared libstdc++ it loads itself.
#
# Sanitized builds (the asan and fuzz presets) keep the ordinary linking: the
# sanitizers' runtimes replace operator new and the allocator, and want the
# shared C++ runtime beside them.
option(DAYWELL_STATIC_RUNTIME
       "Link the C++ runtime into the daywell program, for a shorter start" ON)

set(daywell_startup_sanitized FALSE)
if("${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}" MATCHES "-fsanitize=")
  set(daywell_startup_sanitized TRUE)
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-fno-plt)
endif()


# Applied once every target exists: the link options of the program itself.
function(daywell_startup_link_settings)
  if(NOT TARGET daywell OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  target_link_options(daywell PRIVATE -Wl,--as-needed,-O1)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" daywell_packed_relocations)
  if(daywell_packed_relocations)
    target_link_options(daywell PRIVATE -Wl,-z,pack-relative-relocs)
  endif()
  if(DAYWELL_STATIC_RUNTIME AND NOT daywell_startup_sanitized)
    target_link_options(daywell PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL daywell_startup_link_settings)

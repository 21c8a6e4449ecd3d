# The 8 x 16 PC character set (code page 437) is read at build time from
# Debian's console-data package and compiled into the binary as a table.
set(DAYWELL_FONT_FILE "/usr/share/consolefonts/default8x16.psf.gz"
    CACHE FILEPATH "PSF1 font with a Unicode table: the standard 8x16 PC character set")
if(NOT EXISTS "${DAYWELL_FONT_FILE}")
  message(FATAL_ERROR
    "The PC font ${DAYWELL_FONT_FILE} is missing. Install it with: apt-get install console-data "
    "(or point DAYWELL_FONT_FILE at another PSF1 copy of the 8x16 code page 437 font).")
endif()

if(CMAKE_CROSSCOMPILING)
  # The tool runs on the build machine: compiled there with its own compiler.
  find_program(DAYWELL_HOST_CXX NAMES c++ g++ clang++-14 REQUIRED
               DOC "The build machine's C++ compiler, for the font tool")
  set(DAYWELL_EMBED_FONT "${CMAKE_BINARY_DIR}/host/daywell_embed_font")
  add_custom_command(
    OUTPUT "${DAYWELL_EMBED_FONT}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/host"
    COMMAND "${DAYWELL_HOST_CXX}" -std=c++20 -O1 -o "${DAYWELL_EMBED_FONT}"
            "${PROJECT_SOURCE_DIR}/tools/embed_font.cpp" -lz
    DEPENDS "${PROJECT_SOURCE_DIR}/tools/embed_font.cpp"
    COMMENT "Building the font tool for the build machine"
    VERBATIM)
else()
  find_package(ZLIB REQUIRED)
  add_executable(daywell_embed_font "${PROJECT_SOURCE_DIR}/tools/embed_font.cpp")
  target_link_libraries(daywell_embed_font PRIVATE ZLIB::ZLIB daywell_warnings)
  set(DAYWELL_EMBED_FONT daywell_embed_font)
endif()

set(DAYWELL_FONT_SOURCE "${CMAKE_BINARY_DIR}/generated/pc_font_data.cpp")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/generated")
add_custom_command(
  OUTPUT "${DAYWELL_FONT_SOURCE}"
  COMMAND "${DAYWELL_EMBED_FONT}" "${DAYWELL_FONT_FILE}" "${DAYWELL_FONT_SOURCE}"
  DEPENDS "${DAYWELL_EMBED_FONT}" "${DAYWELL_FONT_FILE}"
  COMMENT "Embedding the PC font from ${DAYWELL_FONT_FILE}"
  VERBATIM)

# The browser's site, built beside the program for the browser tests: the web
# preset's WebAssembly build (cmake/toolchains/wasm32-wasi.cmake) as a build of
# its own in DIR/web, the site in DIR/web/site. `tools/bootstrap web` installs
# what it needs; -DDAYWELL_BUILD_WEB=OFF leaves it out.
include(ExternalProject)

set(DAYWELL_WEB_MISSING "")
foreach(program IN ITEMS clang++-14 wasm-ld-14 wasm-opt wasm-dis rsvg-convert)
  find_program(DAYWELL_WEB_TOOL_${program} ${program})
  if(NOT DAYWELL_WEB_TOOL_${program})
    string(APPEND DAYWELL_WEB_MISSING " ${program}")
  endif()
endforeach()
execute_process(COMMAND clang-14 --target=wasm32-wasi -print-libgcc-file-name
                OUTPUT_VARIABLE DAYWELL_WASM_BUILTINS OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET)
foreach(library IN ITEMS /usr/lib/wasm32-wasi/libc.a /usr/lib/wasm32-wasi/libc++.a
                         /usr/lib/wasm32-wasi/libc++abi.a "${DAYWELL_WASM_BUILTINS}")
  if(NOT EXISTS "${library}")
    string(APPEND DAYWELL_WEB_MISSING " ${library}")
  endif()
endforeach()
if(DAYWELL_WEB_MISSING)
  message(FATAL_ERROR "The browser's site needs the WebAssembly toolchain and, for its icons, "
          "rsvg-convert (librsvg2-bin), and this is missing:"
          "${DAYWELL_WEB_MISSING}. `tools/bootstrap web` installs it (or configure with "
          "-DDAYWELL_BUILD_WEB=OFF).")
endif()

set(DAYWELL_SITE_DIR "${CMAKE_BINARY_DIR}/web/site")
ExternalProject_Add(daywell_web_site
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${CMAKE_BINARY_DIR}/web"
  CMAKE_ARGS "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/wasm32-wasi.cmake"
             -DCMAKE_BUILD_TYPE=MinSizeRel
             # CI's builds fail on a warning of the browser's build too.
             "-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}"
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS "${DAYWELL_SITE_DIR}/index.html")

# The browser's Daywell (WebAssembly builds only, see the web preset): the
# module, made able to wait for browser events, and the static site around it.
#
#   DIR/site/index.html   the page
#   DIR/site/daywell.js   its one script: the module in base64 (so that the page
#                         also works opened straight from disk, file://), then
#                         the runtime (canvas, keys, beep, date)
set(DAYWELL_WEB_SOURCE_DIR "${PROJECT_SOURCE_DIR}/src/frontends/web")
set(DAYWELL_SITE_DIR "${CMAKE_BINARY_DIR}/site")

add_executable(daywell-web "${DAYWELL_WEB_SOURCE_DIR}/web_main.cpp")
# Nothing in the program prints a floating-point number: wasi-libc's printf
# without them (the date's digits go through snprintf) is some 7 KB smaller.
target_link_libraries(daywell-web PRIVATE daywell_web daywell_warnings c-printscan-no-floating-point)
# A module the page instantiates (its static constructors run by _initialize),
# not a command with a main. The screen image (300 KB) lives on the stack,
# which is given 1 MiB.
target_link_options(daywell-web PRIVATE
  -mexec-model=reactor
  -Wl,-z,stack-size=1048576
  -Wl,--strip-debug)

# The waits: the page's key and beep functions return later, on events.
set(DAYWELL_WASM_WAITS "env.daywell_read_key,env.daywell_beep")
set(DAYWELL_WASM "${CMAKE_BINARY_DIR}/daywell.wasm")
add_custom_command(
  OUTPUT "${DAYWELL_WASM}"
  COMMAND "${DAYWELL_WASM_OPT}" "$<TARGET_FILE:daywell-web>" -Oz --asyncify
          "--pass-arg=asyncify-imports@${DAYWELL_WASM_WAITS}"
          --strip-debug --strip-producers -o "${DAYWELL_WASM}"
  DEPENDS daywell-web
  COMMENT "Letting the module wait for browser events (wasm-opt --asyncify)"
  VERBATIM)

set(DAYWELL_SITE_FILES "${DAYWELL_SITE_DIR}/index.html" "${DAYWELL_SITE_DIR}/daywell.js")
add_custom_command(
  OUTPUT ${DAYWELL_SITE_FILES}
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${DAYWELL_SITE_DIR}"
  COMMAND "${CMAKE_COMMAND}" -E copy "${DAYWELL_WEB_SOURCE_DIR}/index.html" "${DAYWELL_SITE_DIR}"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tools/embed_wasm.py" "${DAYWELL_WASM}"
          "${DAYWELL_WEB_SOURCE_DIR}/daywell.js" "${DAYWELL_SITE_DIR}/daywell.js"
  DEPENDS "${DAYWELL_WASM}" "${DAYWELL_WEB_SOURCE_DIR}/index.html"
          "${DAYWELL_WEB_SOURCE_DIR}/daywell.js" "${PROJECT_SOURCE_DIR}/tools/embed_wasm.py"
  COMMENT "Writing the site to ${DAYWELL_SITE_DIR}"
  VERBATIM)
add_custom_target(daywell_site ALL DEPENDS ${DAYWELL_SITE_FILES})

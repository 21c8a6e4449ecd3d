# The browser's Daywell (WebAssembly builds only, see the web preset): the
# module, made able to wait for browser events, and the static site around it.
#
#   DIR/site/index.html   the page, with its script inside it: the module,
#                         deflated, in base64 (so that the page also works
#                         opened straight from disk, file://), then the runtime
#                         daywell.js (canvas, keys, beep, date)
#   DIR/site/manifest.webmanifest, icon-192.png, icon-512.png, icon-maskable.png
#                         what a browser needs to install the page as an app;
#                         the icons rendered from data/daywell.svg
#   DIR/site/service_worker.js
#                         keeps every other file for visits without a network,
#                         under a name made from their contents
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
# tools/asyncify_module.py instruments only the functions that may be on the
# stack during one of them, then optimises the module for size (wasm-opt -Oz).
set(DAYWELL_WASM_WAITS env.daywell_read_key env.daywell_beep)
set(DAYWELL_WASM "${CMAKE_BINARY_DIR}/daywell.wasm")
add_custom_command(
  OUTPUT "${DAYWELL_WASM}"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tools/asyncify_module.py" "${DAYWELL_WASM_OPT}"
          "${DAYWELL_WASM_DIS}" "$<TARGET_FILE:daywell-web>" "${DAYWELL_WASM}" ${DAYWELL_WASM_WAITS}
  DEPENDS daywell-web "${PROJECT_SOURCE_DIR}/tools/asyncify_module.py"
  COMMENT "Letting the module wait for browser events (wasm-opt --asyncify)"
  VERBATIM)

add_custom_command(
  OUTPUT "${DAYWELL_SITE_DIR}/index.html" "${DAYWELL_SITE_DIR}/manifest.webmanifest"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${DAYWELL_SITE_DIR}"
  # The script the page once loaded beside it, left by an older build in the
  # same folder: the site is the files written here, and no other.
  COMMAND "${CMAKE_COMMAND}" -E rm -f "${DAYWELL_SITE_DIR}/daywell.js"
  COMMAND "${CMAKE_COMMAND}" -E copy "${DAYWELL_WEB_SOURCE_DIR}/manifest.webmanifest" "${DAYWELL_SITE_DIR}"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tools/embed_wasm.py" "${DAYWELL_WASM}"
          "${DAYWELL_WEB_SOURCE_DIR}/daywell.js" "${DAYWELL_WEB_SOURCE_DIR}/index.html"
          "${DAYWELL_SITE_DIR}/index.html"
  DEPENDS "${DAYWELL_WASM}" "${DAYWELL_WEB_SOURCE_DIR}/index.html"
          "${DAYWELL_WEB_SOURCE_DIR}/manifest.webmanifest"
          "${DAYWELL_WEB_SOURCE_DIR}/daywell.js" "${PROJECT_SOURCE_DIR}/tools/embed_wasm.py"
  COMMENT "Writing the site to ${DAYWELL_SITE_DIR}"
  VERBATIM)

# The app's icons, as manifest.webmanifest names them: the icon at 192 and 512
# pixels, and a maskable one, the icon at 352 of 512 pixels on black, so that
# all of it lies inside the middle circle (radius 40 %) a launcher may cut out.
find_program(DAYWELL_WEB_RSVG_CONVERT rsvg-convert
             DOC "rsvg-convert (Debian package librsvg2-bin), renders the site's icons")
if(NOT DAYWELL_WEB_RSVG_CONVERT)
  message(FATAL_ERROR "The browser's site renders its icons from data/daywell.svg with rsvg-convert, "
          "which is missing: apt-get install librsvg2-bin (`tools/bootstrap web` installs it), or "
          "configure with -DDAYWELL_BUILD_WEB=OFF.")
endif()
set(DAYWELL_ICON "${PROJECT_SOURCE_DIR}/data/daywell.svg")
function(daywell_site_icon name)
  add_custom_command(
    OUTPUT "${DAYWELL_SITE_DIR}/${name}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${DAYWELL_SITE_DIR}"
    COMMAND "${DAYWELL_WEB_RSVG_CONVERT}" ${ARGN} --output "${DAYWELL_SITE_DIR}/${name}" "${DAYWELL_ICON}"
    DEPENDS "${DAYWELL_ICON}"
    COMMENT "Rendering the site's ${name}"
    VERBATIM)
endfunction()
daywell_site_icon(icon-192.png --width 192 --height 192)
daywell_site_icon(icon-512.png --width 512 --height 512)
daywell_site_icon(icon-maskable.png --width 352 --height 352 --page-width 512 --page-height 512
                  --left 80 --top 80 --background-color black)

# The service worker comes last: it names every other file, and its cache is
# named after their contents.
set(DAYWELL_SITE_KEPT index.html manifest.webmanifest icon-192.png icon-512.png icon-maskable.png)
list(TRANSFORM DAYWELL_SITE_KEPT PREPEND "${DAYWELL_SITE_DIR}/" OUTPUT_VARIABLE DAYWELL_SITE_FILES)
add_custom_command(
  OUTPUT "${DAYWELL_SITE_DIR}/service_worker.js"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tools/write_service_worker.py"
          "${DAYWELL_WEB_SOURCE_DIR}/service_worker.js" "${DAYWELL_SITE_DIR}/service_worker.js"
          "${DAYWELL_SITE_DIR}" ${DAYWELL_SITE_KEPT}
  DEPENDS ${DAYWELL_SITE_FILES} "${DAYWELL_WEB_SOURCE_DIR}/service_worker.js"
          "${PROJECT_SOURCE_DIR}/tools/write_service_worker.py"
  COMMENT "Writing the site's service worker"
  VERBATIM)
add_custom_target(daywell_site ALL DEPENDS ${DAYWELL_SITE_FILES} "${DAYWELL_SITE_DIR}/service_worker.js")

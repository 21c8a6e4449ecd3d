# Cross-compiles Daywell's core and its browser front end to WebAssembly with
# Debian's toolchain alone: clang-14 for wasm32-wasi, wasi-libc, libc++ and
# libc++abi for wasm32 (libc++-14-dev-wasm32, libc++abi-14-dev-wasm32), the
# compiler runtime (libclang-rt-14-dev-wasm32), lld-14's wasm-ld and binaryen's
# wasm-opt. `tools/bootstrap web` installs them.
#
#   cmake --preset web      (or -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/wasm32-wasi.cmake)
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/..")  # Platform/WASI.cmake
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(DAYWELL_WASM_TARGET wasm32-wasi)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${DAYWELL_WASM_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${DAYWELL_WASM_TARGET})
# wasm-ld from lld-14, found by clang as the target's linker.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")

# The page has no exceptions to catch, and wasm32's libc++ is built without
# them; no run-time type information is needed either.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -fno-rtti")

# A wasm module is one executable with no file system to search: everything is
# found on the host, nothing among the target's programs.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

find_program(DAYWELL_WASM_OPT wasm-opt REQUIRED
             DOC "binaryen's wasm-opt: turns the blocking key and beep waits into waits on browser events")
find_program(DAYWELL_WASM_DIS wasm-dis REQUIRED
             DOC "binaryen's wasm-dis: the module's text, to find the functions that wait")

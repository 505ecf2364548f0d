# The Emscripten build: every library comes from the prefix scripts/web-deps.sh builds (nothing of
# the desktop's /usr is seen), GL comes from Emscripten's GLES3 headers and WebGL 2, and only the
# game itself is built (tests, benchmarks and tools need the desktop).
set(FL_WEB ON)
set(FL_WEB_DEPS_PREFIX "${CMAKE_SOURCE_DIR}/build-web-deps/prefix" CACHE PATH
    "Prefix with the Emscripten builds of the libraries (scripts/web-deps.sh)")
if(NOT EXISTS "${FL_WEB_DEPS_PREFIX}/lib/pkgconfig/sdl2.pc")
  message(FATAL_ERROR "No web libraries in ${FL_WEB_DEPS_PREFIX}: run scripts/web-deps.sh first")
endif()
# The real path: pkg-config reports it, and the search below only accepts paths under a root it knows.
file(REAL_PATH "${FL_WEB_DEPS_PREFIX}" fl_web_prefix)
list(APPEND CMAKE_FIND_ROOT_PATH "${fl_web_prefix}")
list(APPEND CMAKE_PREFIX_PATH "${fl_web_prefix}")
set(ENV{PKG_CONFIG_LIBDIR} "${fl_web_prefix}/lib/pkgconfig:${fl_web_prefix}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(FL_BUILD_TESTS OFF)
set(FL_BUILD_BENCH OFF)
set(FL_BUILD_FUZZ OFF)
set(FL_BUILD_TOOLS OFF)
set(FL_STB_INCLUDE_DIR "${fl_web_prefix}/include/stb")

# Emscripten leaves exceptions off by default; the engine reports errors with them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# CMake knows no whole-archive link for this platform; wasm-ld takes the usual flags.
foreach(lang C CXX)
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
endforeach()

# Its clang warns on every coroutine that the pre-standard library (engine/core/CoroutineHeader.h)
# is going away; nothing to act on with this library.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

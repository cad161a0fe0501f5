# The browser build: the game as WebAssembly, built with emcmake against the
# static libraries scripts/web/build-deps.sh puts in RUMMY_WEB_PREFIX.
# Each source X.cpp with a browser twin XWeb.cpp beside it is left out for
# the twin; everything else is the desktop's code as it is.
#
#   build-web/rummy.js, rummy.wasm, rummy.data   the program, its fonts and catalogs
#   build-web/play/                              what rummy-server serves
#                                                under /play/ (with .gz twins)
set(RUMMY_WEB_PREFIX "" CACHE PATH "Prefix of the browser build's libraries (scripts/web/build-deps.sh)")
if(NOT EXISTS "${RUMMY_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "RUMMY_WEB_PREFIX must name the prefix built by scripts/web/build-deps.sh")
endif()

# -O2 for the program and the link (the size and speed measured for it).
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
add_compile_options(-Wall -Wextra -fexceptions -mtail-call
  $<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
# The coroutine names in std, then the libraries' headers.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web-include)
include_directories(SYSTEM ${RUMMY_WEB_PREFIX}/include ${RUMMY_WEB_PREFIX}/include/SDL2)
include_directories(${CMAKE_SOURCE_DIR}/src)
# The version header every program prints from (the page has no install folder).
set(RUMMY_BIN_TO_DATA ../share/rummy)
configure_file(${CMAKE_SOURCE_DIR}/cmake/Version.h.in ${CMAKE_BINARY_DIR}/generated/rummy_version.h @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)

set(web_src)
foreach(dir engine rules platform art core lang ui motion online table human bots rewards shell scenes render)
  file(GLOB_RECURSE f CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
  list(APPEND web_src ${f})
endforeach()
foreach(twin ${web_src})
  if(twin MATCHES "Web\\.cpp$")
    string(REGEX REPLACE "Web\\.cpp$" ".cpp" desktop ${twin})
    list(REMOVE_ITEM web_src ${desktop})
  endif()
endforeach()

add_executable(rummy ${web_src} ${CMAKE_SOURCE_DIR}/src/main.cpp)
set_target_properties(rummy PROPERTIES SUFFIX ".js")
# The language catalogs, preloaded into the page's file system.
set(RUMMY_LANG_RUNTIME_DIR /rummy/lang)
include(${CMAKE_SOURCE_DIR}/cmake/Catalogs.cmake)
add_dependencies(rummy rummy_catalogs)

set(p ${RUMMY_WEB_PREFIX}/lib)
# SDL2_mixer by path: -lSDL2_mixer would be taken for emscripten's own port.
target_link_libraries(rummy PRIVATE
  ${p}/libSDL2_ttf.a ${p}/libharfbuzz.a ${p}/libfreetype.a ${p}/libSDL2_image.a ${p}/libSDL2_mixer.a
  ${p}/libpng16.a ${p}/libz.a ${p}/libsqlite3.a ${p}/libSDL2.a)

set(fonts_dejavu /usr/share/fonts/truetype/dejavu)
set(fonts_noto /usr/share/fonts/truetype/noto)
set(font_args)
foreach(f ${fonts_dejavu}/DejaVuSans.ttf ${fonts_dejavu}/DejaVuSans-Bold.ttf ${fonts_dejavu}/DejaVuSerif-Bold.ttf
          ${fonts_noto}/NotoSansDevanagari-Regular.ttf ${fonts_noto}/NotoSansDevanagari-Bold.ttf
          ${fonts_noto}/NotoSansGujarati-Regular.ttf ${fonts_noto}/NotoSansGujarati-Bold.ttf)
  list(APPEND font_args "SHELL:--preload-file ${f}@${f}")
endforeach()
list(APPEND font_args "SHELL:--preload-file ${CMAKE_BINARY_DIR}/lang@${RUMMY_LANG_RUNTIME_DIR}")

# SDL's sound needs these of emscripten's library; a file, as their names
# start with '$', which no shell or build tool leaves alone.
file(WRITE ${CMAKE_BINARY_DIR}/library-funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(rummy PRIVATE
  -fexceptions -mtail-call
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sFETCH=1 -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2 -lGL -lidbfs.js
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library-funcs.json
  "SHELL:-sEXPORTED_FUNCTIONS=['_main']"
  "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','UTF8ToString']"
  -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  ${font_args})
set_property(TARGET rummy APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js)

# The folder served under /play/: the page, the program, its data, and a
# gzip twin of the program and its data (the service compresses text itself).
set(play ${CMAKE_BINARY_DIR}/play)
add_custom_command(TARGET rummy POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${play}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/rummy.js ${CMAKE_BINARY_DIR}/rummy.wasm
          ${CMAKE_BINARY_DIR}/rummy.data ${play}/
  COMMAND gzip -9 -k -f ${play}/rummy.wasm ${play}/rummy.data
  VERBATIM)
# The page is copied whenever it changes, also when the program is not linked again.
add_custom_command(OUTPUT ${play}/index.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${play}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${play}/index.html
  DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html
  VERBATIM)
add_custom_target(rummy-page ALL DEPENDS ${play}/index.html)

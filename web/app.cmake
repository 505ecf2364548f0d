# The page around the game (Emscripten): build-web/index.html from web/shell.html, with its .js,
# .wasm and .data beside it. Libraries, exceptions, WebGL 2 and the assets come from cmake/web*.cmake.
set(FL_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(FL_FONT_DIR /usr/share/fonts/truetype/dejavu)
set_target_properties(flightlines PROPERTIES OUTPUT_NAME index SUFFIX ".html")
target_link_options(flightlines PRIVATE
  --shell-file ${FL_WEB_DIR}/shell.html
  # The data folder on IndexedDB, loaded before main() and copied back after writes.
  --pre-js ${FL_WEB_DIR}/storage.js
  -lidbfs.js
  # Runtime helpers SDL's audio needs (web/library.js).
  --js-library ${FL_WEB_DIR}/library.js
  "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=fl_keep_sdl_helpers"
  "SHELL:-s ENVIRONMENT=web"
  "SHELL:-s INITIAL_MEMORY=67108864"
  # The html minifier step of this Emscripten fails with newer Pythons; the page is small anyway.
  "SHELL:-s MINIFY_HTML=0"
  # The fonts where the text cache looks for them.
  "SHELL:--preload-file ${FL_FONT_DIR}/DejaVuSans.ttf@${FL_FONT_DIR}/DejaVuSans.ttf"
  "SHELL:--preload-file ${FL_FONT_DIR}/DejaVuSans-Bold.ttf@${FL_FONT_DIR}/DejaVuSans-Bold.ttf")
set_property(TARGET flightlines APPEND PROPERTY LINK_DEPENDS
             ${FL_WEB_DIR}/shell.html ${FL_WEB_DIR}/storage.js ${FL_WEB_DIR}/library.js)

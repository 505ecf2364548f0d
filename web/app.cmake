# The game as a web page (Emscripten): build-web/index.html with its .js, .wasm and .data beside it.
# Included for the flightlines target when EMSCRIPTEN is set; the libraries come from web-deps.sh.
set(FL_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(FL_FONT_DIR /usr/share/fonts/truetype/dejavu)
set_target_properties(flightlines PROPERTIES OUTPUT_NAME index SUFFIX ".html")
target_link_options(flightlines PRIVATE
  --shell-file ${FL_WEB_DIR}/shell.html
  --pre-js ${FL_WEB_DIR}/storage.js
  -lidbfs.js
  "SHELL:-s MIN_WEBGL_VERSION=2"
  "SHELL:-s MAX_WEBGL_VERSION=2"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s INITIAL_MEMORY=67108864"
  "SHELL:-s ENVIRONMENT=web"
  # The html minifier step of this Emscripten fails with newer Pythons; the page is small anyway.
  "SHELL:-s MINIFY_HTML=0"
  # Runtime helpers SDL's audio needs (web/library.js).
  --js-library ${FL_WEB_DIR}/library.js
  "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=fl_keep_sdl_helpers"
  # The assets at /assets and the fonts where the text cache looks for them.
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${FL_FONT_DIR}/DejaVuSans.ttf@${FL_FONT_DIR}/DejaVuSans.ttf"
  "SHELL:--preload-file ${FL_FONT_DIR}/DejaVuSans-Bold.ttf@${FL_FONT_DIR}/DejaVuSans-Bold.ttf")
# The page is rebuilt when its shell or storage script changes.
set_property(TARGET flightlines APPEND PROPERTY LINK_DEPENDS ${FL_WEB_DIR}/shell.html ${FL_WEB_DIR}/storage.js ${FL_WEB_DIR}/library.js)

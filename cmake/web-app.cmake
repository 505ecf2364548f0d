# Links the game for the browser: WebGL 2 (GLES 3; the renderer draws from buffer objects only, so no
# emulation of client-side arrays), a heap that grows, and the
# assets packed into the page's file system at /assets, where the app looks for them.
target_link_options(flightlines PRIVATE
  -O3 -sUSE_WEBGL2=1 -sALLOW_MEMORY_GROWTH=1
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
# The packed assets are an input of the link: a changed asset repacks them.
file(GLOB_RECURSE fl_web_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET flightlines APPEND PROPERTY LINK_DEPENDS ${fl_web_assets})

# The page itself: shell, storage and fonts.
include(${CMAKE_SOURCE_DIR}/web/app.cmake)

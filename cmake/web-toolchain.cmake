# Included before project(): with FL_WEB and no toolchain given, Emscripten's is used, so that
# `cmake --preset web` works as well as `emcmake cmake --preset web`.
if(FL_WEB AND NOT CMAKE_TOOLCHAIN_FILE)
  find_program(FL_EM_CONFIG em-config)
  if(NOT FL_EM_CONFIG)
    message(FATAL_ERROR "FL_WEB needs Emscripten: run scripts/web-install.sh (or scripts/web-deps.sh)")
  endif()
  execute_process(COMMAND ${FL_EM_CONFIG} EMSCRIPTEN_ROOT OUTPUT_VARIABLE fl_em_root
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(CMAKE_TOOLCHAIN_FILE "${fl_em_root}/cmake/Modules/Platform/Emscripten.cmake")
endif()

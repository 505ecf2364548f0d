// Runtime helpers that SDL's inline JavaScript calls (its audio resumes a suspended context on a
// gesture, and feeds the device through dynCall). Emscripten's own SDL port asks for them; our SDL is
// built from Debian's source, so this library pulls them in (see web/app.cmake).
mergeInto(LibraryManager.library, {
  fl_keep_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  fl_keep_sdl_helpers: function () {},
});

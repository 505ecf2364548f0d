#pragma once
// The GL entry points: desktop OpenGL 3.3 core through epoxy, or OpenGL ES 3.0 (WebGL 2) in a
// browser, where Emscripten supplies them. The renderer keeps to what both have.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace fl {

// The first line(s) of every shader: the language version, and on ES the default precisions.
#ifdef __EMSCRIPTEN__
inline constexpr const char* kGlslHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
inline constexpr const char* kGlslHeader = "#version 330 core\n";
#endif

}  // namespace fl

#pragma once
// The GL entry points and which kind of context they reach. The desktop loads them through
// libepoxy (GL 3.3 core or GLES 3.0); the browser build links WebGL 2, which is GLES 3.0.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace sh {

// True for desktop OpenGL, false for OpenGL ES (and WebGL).
inline bool GlIsDesktop() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return epoxy_is_desktop_gl();
#endif
}

// The context's version times ten (33 for 3.3).
inline int GlVersion() {
#ifdef __EMSCRIPTEN__
  return 30;
#else
  return epoxy_gl_version();
#endif
}

}  // namespace sh

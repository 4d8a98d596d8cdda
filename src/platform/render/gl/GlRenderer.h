#pragma once
// The OpenGL renderer: the 3D view with shadows, then the UI on top.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderQuality.h"
#include "platform/render/Renderer.h"
#include "platform/ui/TextMetrics.h"

namespace sh {

// The shaders (src/platform/render/gl/shaders) are written in the common subset of GLSL 330
// and GLSL ES 300 and get the #version line of the context they are compiled in.
struct GlRendererOptions {
  QualityLevel quality = QualityLevel::Auto;
  // Where linked programs are kept between runs; empty keeps none.
  std::string programCacheFolder;
  // What the automatic resolution scale holds a frame to.
  double frameBudgetSeconds = 1.0 / 60.0;
  // Frames come paced by the display and are drawn in another process (a page in a
  // browser): the scale follows FrameInterval() instead of timing the frames it draws.
  bool pacedByDisplay = false;
  // The window's back buffer keeps its pixels from frame to frame (the window shows parts of
  // it by copying them, not by swapping): the frame is drawn straight into it, where it
  // changed, instead of into a target of its own that is then copied whole to the window.
  bool drawIntoWindow = false;
  // Copies between targets (the 3D view scaled up into the frame, the frame into the window)
  // are drawn as a textured triangle instead of blitted: where blits are slow (ANGLE on
  // SwiftShader in a browser, per pixel on the CPU) the draw runs in the rasteriser's fast path.
  bool copyByDrawing = false;
  // When above 0, the 3D view's resolution as a fraction of the screen's, whatever the
  // quality level would choose (for comparing frames drawn at a known scale).
  float fixedScale = 0.0f;
  // Beyond this distance from the camera nothing receives a shadow.
  float shadowDistance = 16.0f;
  // Side of the square texture a mesh icon (Picture::iconMesh) is drawn into.
  int iconSize = 256;
  // The fonts the UI measures its texts with (TextMetrics.h).
  std::string regularFont = kRegularFontPath;
  std::string boldFont = kBoldFontPath;
};

// What the last frame cost and what the caches hold, for tests and benchmarks.
struct GlRendererStats {
  int drawCalls = 0;
  int culled = 0;         // meshes outside the camera's view
  int shadowCasters = 0;  // meshes drawn into the shadow map
  int uiQuads = 0;
  size_t meshes = 0;
  size_t pictures = 0;
  size_t texts = 0;
  float scale = 1.0f;  // of the 3D view's resolution
  int msaaSamples = 0;
  int shadowMapSize = 0;
  int programsFromCache = 0;
  int programsCompiled = 0;
  bool softwareRenderer = false;
  // Of the last frame: drawn whole, or only where it changed (in so many rectangles, this
  // fraction of the screen; 0 when it was the same picture as the one before).
  bool wholeFrame = true;
  int changedRects = 0;
  float changedFraction = 1.0f;
};

// Draws with the GL context that is current on this thread; that context must stay current
// for the renderer's whole life, including its destruction. Texts need SDL_ttf (initialised
// here if nobody did).
class GlRenderer : public IRenderer {
 public:
  // Compiles the shaders; null with `error` set when the context is not GL 3.3 / GLES 3.0
  // or a shader does not build.
  static std::unique_ptr<GlRenderer> Create(const GlRendererOptions& options, std::string& error);
  ~GlRenderer() override;

  bool Render(const Scene& scene, int width, int height) override;
  // Draws the next frame whole, as after a window was uncovered.
  void RedrawAll();
  // Hands what was drawn so far to the driver (a software rasteriser's threads start on it).
  void Flush();
  // With pacedByDisplay: the time since the previous frame began, once per frame.
  void FrameInterval(double seconds);
  // With drawIntoWindow, after a frame was drawn: what of the window it changed, as
  // rectangles x, y, width, height in pixels from the bottom left; false when it was drawn
  // whole.
  struct Rect {
    int x, y, width, height;
  };
  bool ChangedRects(std::vector<Rect>& rects) const;
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
  // Switches the quality level from the next frame; false (level kept) when the programs
  // for it do not build.
  bool SetQuality(QualityLevel level);
  GlRendererStats Stats() const;

  struct State;

 private:
  explicit GlRenderer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace sh

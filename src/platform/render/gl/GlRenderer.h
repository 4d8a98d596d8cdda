#pragma once
// The OpenGL renderer: the 3D view with soft shadows, then the UI on top.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/render/Renderer.h"

namespace sh {

// The shaders are written in the common subset of GLSL 330 and GLSL ES 300 and get the
// #version line of the context they are compiled in, desktop or ES.
struct GlRendererOptions {
  // Samples of the offscreen target the frame is drawn into; fewer when the GPU has fewer.
  int msaaSamples = 4;
  int shadowMapSize = 2048;
  // Side of the square texture a mesh icon (Picture::iconMesh) is drawn into.
  int iconSize = 256;
  std::string regularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

// What the last frame cost and what the caches hold, for tests and benchmarks.
struct GlRendererStats {
  int drawCalls = 0;
  size_t meshes = 0;
  size_t pictures = 0;
  size_t texts = 0;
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

  void Render(const Scene& scene, int width, int height) override;
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
  GlRendererStats Stats() const;

  struct State;

 private:
  explicit GlRenderer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace sh

#pragma once
#include <cstdint>
#include <vector>

namespace sh {

class Scene;

// Draws a scene: the 3D view through the scene's active Camera and Light, then the UI.
class IRenderer {
 public:
  virtual ~IRenderer() = default;
  // Draws one frame into the current target of `width` x `height` pixels. False when the
  // frame would be the same picture as the last one: nothing was drawn, the last one stands.
  virtual bool Render(const Scene& scene, int width, int height) = 0;
  // Reads back the last frame as RGBA rows, top row first; false when nothing was drawn.
  virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
};

}  // namespace sh

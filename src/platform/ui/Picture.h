#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace sh {

struct Mesh;

// A picture for UI images: RGBA pixels drawn at start-up, or an icon that the renderer
// draws from a mesh (the headless host never draws it). Shared, never changed after creation.
struct Picture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, top row first
  // When set, the renderer makes the pixels by drawing this mesh in `iconColor`.
  std::shared_ptr<const Mesh> iconMesh;
  Color iconColor{1.0f};
};

using PicturePtr = std::shared_ptr<const Picture>;

}  // namespace sh

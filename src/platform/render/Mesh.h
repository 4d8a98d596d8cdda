#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace sh {

// An axis-aligned box in a mesh's own coordinates.
struct Bounds {
  Vec3 center{0};
  Vec3 extents{0};  // half-size
  Vec3 Size() const { return extents * 2.0f; }
  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
};

// Triangle mesh kept on the CPU, so the headless host has its bounds too.
struct Mesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  // one per position
  std::vector<uint32_t> indices;
  Bounds bounds;
  // Unique per mesh, so a renderer can cache what it uploaded.
  uint64_t id = NextId();

  void RecalculateBounds();
  static uint64_t NextId();
};

using MeshPtr = std::shared_ptr<const Mesh>;

}  // namespace sh

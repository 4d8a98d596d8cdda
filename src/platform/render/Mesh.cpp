/*
 * Computes a mesh's bounding box from its positions and hands out mesh ids.
 */
#include "platform/render/Mesh.h"

#include <atomic>

namespace sh {

void Mesh::RecalculateBounds() {
  if (positions.empty()) {
    bounds = {};
    return;
  }
  Vec3 lo = positions.front();
  Vec3 hi = positions.front();
  for (const Vec3& p : positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  bounds.center = (lo + hi) * 0.5f;
  bounds.extents = (hi - lo) * 0.5f;
}

uint64_t Mesh::NextId() {
  // Atomic, so meshes created on several threads still get different ids.
  static std::atomic<uint64_t> next{1};
  return next++;
}

}  // namespace sh

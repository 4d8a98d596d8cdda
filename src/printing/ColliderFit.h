#pragma once
// Cheap colliders for the finished objects: a few boxes fitted to a mesh, so an object lands,
// rolls and stacks close to its look while every contact stays a closed-form box test.
#include <vector>

#include "platform/physics/Colliders.h"
#include "platform/render/Mesh.h"

namespace sh {

class ColliderFit {
 public:
  // At most this many boxes per object; the smallest go first.
  static constexpr size_t kMaxBoxes = 8;

  // Each connected piece of the mesh gets its bounding box, cut into up to three boxes along
  // its height where that saves at least a sixth of its volume (a pawn's base, body and head;
  // a lamp's foot and shade). Pieces smaller than a hundredth of the largest box are left out,
  // as are boxes inside another. Empty for a mesh without triangles.
  static std::vector<CompoundBoxCollider::Box> Boxes(const Mesh& mesh);
};

}  // namespace sh

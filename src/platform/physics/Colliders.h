#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace sh {

// A collision shape on an object. Without a RigidBody on the same object it is static
// (moved only when its object is moved). With isTrigger it is a trigger volume: it stops
// nothing, and every collider that begins to overlap it causes OnTriggerEnter on both objects.
class Collider : public Component {
 public:
  bool isTrigger = false;
  // Without a RigidBody: whether bodies collide with it. An object carried by hand that
  // only becomes a body later clears it, so it cannot shove what lies in its way. Such a
  // collider (no body, not a trigger, blocking nothing) meets nothing, not even a volume, and
  // costs nothing while it is moved.
  bool blocksBodies = true;
  void Awake() override;
  void OnDestroy() override;
  // Implementation data of the physics world.
  struct Impl;
  std::shared_ptr<Impl> impl;
};

// A box of `size` (full size, in the object's local units) around `center`.
class BoxCollider : public Collider {
 public:
  BoxCollider() = default;
  explicit BoxCollider(Vec3 s, Vec3 c = Vec3(0)) : size(s), center(c) {}
  Vec3 size{1.0f};
  Vec3 center{0.0f};
};

// The convex hull of points in the object's local units.
class ConvexCollider : public Collider {
 public:
  ConvexCollider() = default;
  explicit ConvexCollider(std::vector<Vec3> p) : points(std::move(p)) {}
  std::vector<Vec3> points;
};

// Several boxes as one rigid shape, each of `size` (full size) around its `center`, in the
// object's local units. Box against box has a closed-form contact, so a compound of a few
// boxes costs a fraction of a hull of the same outline.
class CompoundBoxCollider : public Collider {
 public:
  struct Box {
    Vec3 size{1.0f};
    Vec3 center{0.0f};
    bool operator==(const Box&) const = default;
  };
  CompoundBoxCollider() = default;
  explicit CompoundBoxCollider(std::vector<Box> b) : boxes(std::move(b)) {}
  std::vector<Box> boxes;
};

// Makes the object's collider a dynamic body under gravity. Add it after the collider.
class RigidBody : public Component {
 public:
  float mass = 1.0f;
  bool isKinematic = false;
  // False: only static and kinematic colliders stop it; it passes through other bodies and
  // they through it (objects falling into a full crate sink among those already there).
  bool collidesWithBodies = true;
  // The body falls and slides but never turns.
  bool freezeRotation = false;
  // The body only falls straight down under gravity and stops on the first thing below it
  // that it collides with: it never slides, turns or bounces, and other bodies rest on it as
  // on a static collider without pushing it. The physics engine does not solve such a body:
  // a falling one costs a sweep of its shape per step, a resting one nothing. Box and
  // compound colliders sweep exactly; other shapes by their bounds.
  bool fallsStraight = false;
  void Awake() override;
  void OnDestroy() override;
  Vec3 GetVelocity() const;
  struct Impl;
  std::shared_ptr<Impl> impl;
};

}  // namespace sh

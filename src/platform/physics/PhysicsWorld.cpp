// The Bullet world behind colliders, rigid bodies and trigger volumes.
//
// Index
//   [SECTION] Conversions and limits
//   [SECTION] Collider and body state
//   [SECTION] The world: registration
//   [SECTION] The world: one step
//   [SECTION] The world: trigger volumes
//   [SECTION] Component hooks
//
// Every collider becomes one btRigidBody: mass 0 for a static collider, a kinematic flag for
// a kinematic body, the RigidBody's mass otherwise. Trigger volumes stay out of the world's
// pair search (their filter mask is empty) and are tested here, but only from the side of
// what moved since the last test: a collider placed by hand or a body still awake asks the
// broadphase for the volumes around it. A pair where neither side moved keeps its state.
//
// The cost follows what moves. Bodies fall asleep half a second after they come to rest, a
// collider's pose is checked against a copy of its transform chain (no matrices unless it
// changed), and a step in which no body is awake and nothing was moved is skipped whole:
// a workshop of sleeping crates costs a pass over its colliders and nothing else.
//
// A body that falls straight (RigidBody::fallsStraight) is not Bullet's: to Bullet it is a
// static collider that this world moves. Each step it gains speed as a Bullet body would and
// its boxes are swept down against the boxes of what lies under it; at the first contact it
// stops, and it falls again only when something under it is removed or moved.
#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/Colliders.h"

namespace sh {

//-----------------------------------------------------------------------------
// [SECTION] Conversions and limits
//-----------------------------------------------------------------------------

namespace {

constexpr btScalar kGravity = -9.81f;
// Smaller extents make Bullet's solver blow up; a flattened object keeps this much.
constexpr float kMinHalfExtent = 1e-3f;
constexpr float kMinScale = 1e-4f;
constexpr float kMinMass = 1e-3f;
// Bullet keeps a collision margin inside boxes; thin boxes need a thinner one.
constexpr btScalar kBoxMargin = 0.04f;
// A hull grows by its margin, so it stays small to keep objects close to their look.
constexpr btScalar kHullMargin = 0.01f;
// An overlap begins below zero distance and ends only beyond this gap, so an object
// resting on the edge of a volume does not flicker in and out of it.
constexpr btScalar kTriggerExitGap = 0.02f;
constexpr float kPoseTolerance = 1e-5f;
// Bodies this close to a removed or moved collider are woken so they do not hang in the air.
constexpr btScalar kWakeGap = 0.05f;
// How long a body lies still before it sleeps (Bullet's default is two seconds): objects in
// a crate settle within a few tenths, and every awake body costs its contacts each step.
constexpr btScalar kSleepAfterSeconds = 0.5f;

btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 ToVec(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat ToQuat(const btQuaternion& q) {
  return {static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
          static_cast<float>(q.z())};
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool Near(const Vec3& a, const Vec3& b) {
  const Vec3 d = glm::abs(a - b);
  return d.x <= kPoseTolerance && d.y <= kPoseTolerance && d.z <= kPoseTolerance;
}
bool Near(const Quat& a, const Quat& b) {
  return std::abs(a.x - b.x) <= kPoseTolerance && std::abs(a.y - b.y) <= kPoseTolerance &&
         std::abs(a.z - b.z) <= kPoseTolerance && std::abs(a.w - b.w) <= kPoseTolerance;
}

float SafeScale(float s) {
  if (!std::isfinite(s)) return 1.0f;
  return std::max(std::abs(s), kMinScale);
}
Vec3 SafeScale(const Vec3& s) { return {SafeScale(s.x), SafeScale(s.y), SafeScale(s.z)}; }

float SafeHalfExtent(float fullSize) {
  return std::isfinite(fullSize) ? std::max(std::abs(fullSize) * 0.5f, kMinHalfExtent) : kMinHalfExtent;
}

struct Pose {
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

Pose WorldPose(const SceneObject& object) { return {object.WorldPosition(), object.WorldRotation()}; }

// The shape and where its centre sits in the object's (scaled) local frame.
struct BuiltShape {
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> children;  // the parts of a compound
  Vec3 offset{0.0f};
};

btScalar BoxMargin(const Vec3& half) {
  return std::min(kBoxMargin, static_cast<btScalar>(0.25f * std::min({half.x, half.y, half.z})));
}

BuiltShape BuildBox(const BoxCollider& box, const Vec3& scale) {
  const Vec3 half(SafeHalfExtent(box.size.x * scale.x), SafeHalfExtent(box.size.y * scale.y),
                  SafeHalfExtent(box.size.z * scale.z));
  auto shape = std::make_unique<btBoxShape>(ToBt(half));
  shape->setMargin(BoxMargin(half));
  const Vec3 center = Finite(box.center) ? box.center : Vec3(0.0f);
  return {std::move(shape), {}, center * scale};
}

// The body turns about its centre of mass, so the hull is centred on its bounds' middle
// (a lathe profile standing on its base would otherwise pivot on that base).
BuiltShape BuildHull(const ConvexCollider& convex, const Vec3& scale) {
  std::vector<Vec3> points;
  points.reserve(convex.points.size());
  for (const Vec3& p : convex.points)
    if (Finite(p)) points.push_back(p * scale);
  if (points.empty()) return {};
  Vec3 low = points.front(), high = points.front();
  for (const Vec3& p : points) low = glm::min(low, p), high = glm::max(high, p);
  const Vec3 middle = 0.5f * (low + high);
  auto shape = std::make_unique<btConvexHullShape>();
  for (const Vec3& p : points) shape->addPoint(ToBt(p - middle), false);
  shape->recalcLocalAabb();
  shape->optimizeConvexHull();
  shape->setMargin(kHullMargin);
  return {std::move(shape), {}, middle};
}

// Centred on the middle of the boxes' bounds, for the same reason as a hull.
BuiltShape BuildCompound(const CompoundBoxCollider& compound, const Vec3& scale) {
  struct Part {
    Vec3 half, center;
  };
  std::vector<Part> parts;
  for (const CompoundBoxCollider::Box& box : compound.boxes) {
    if (!Finite(box.center)) continue;
    parts.push_back({Vec3(SafeHalfExtent(box.size.x * scale.x), SafeHalfExtent(box.size.y * scale.y),
                          SafeHalfExtent(box.size.z * scale.z)),
                     box.center * scale});
  }
  if (parts.empty()) return {};
  Vec3 low = parts.front().center - parts.front().half, high = parts.front().center + parts.front().half;
  for (const Part& part : parts)
    low = glm::min(low, part.center - part.half), high = glm::max(high, part.center + part.half);
  const Vec3 middle = 0.5f * (low + high);
  BuiltShape built;
  auto shape = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
  for (const Part& part : parts) {
    auto child = std::make_unique<btBoxShape>(ToBt(part.half));
    child->setMargin(BoxMargin(part.half));
    shape->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(part.center - middle)), child.get());
    built.children.push_back(std::move(child));
  }
  built.shape = std::move(shape);
  built.offset = middle;
  return built;
}

enum class ShapeKind { kNone, kBox, kHull, kCompound };

// A box in world space: centre, axes (the basis's columns) and half extents.
struct OrientedBox {
  btVector3 center;
  btMatrix3x3 basis;
  btVector3 half;
};

ShapeKind KindOf(const Collider& collider) {
  if (dynamic_cast<const BoxCollider*>(&collider)) return ShapeKind::kBox;
  if (dynamic_cast<const ConvexCollider*>(&collider)) return ShapeKind::kHull;
  if (dynamic_cast<const CompoundBoxCollider*>(&collider)) return ShapeKind::kCompound;
  return ShapeKind::kNone;
}

BuiltShape BuildShape(const Collider& collider, ShapeKind kind, const Vec3& scale) {
  switch (kind) {
    case ShapeKind::kBox:
      return BuildBox(static_cast<const BoxCollider&>(collider), scale);
    case ShapeKind::kHull:
      return BuildHull(static_cast<const ConvexCollider&>(collider), scale);
    case ShapeKind::kCompound:
      return BuildCompound(static_cast<const CompoundBoxCollider&>(collider), scale);
    case ShapeKind::kNone:
      break;
  }
  return {};
}

class BulletPhysicsWorld;

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Collider and body state
//-----------------------------------------------------------------------------

// What a collider was built from; any change rebuilds its Bullet object.
struct ColliderRecipe {
  Vec3 scale{1.0f};
  Vec3 size{0.0f};
  Vec3 center{0.0f};
  std::vector<Vec3> points;
  std::vector<CompoundBoxCollider::Box> boxes;
  bool isTrigger = false;
  bool blocksBodies = true;
  bool hasBody = false;
  bool isKinematic = false;
  bool collidesWithBodies = true;
  bool freezeRotation = false;
  bool fallsStraight = false;
  float mass = 0.0f;
  bool operator==(const ColliderRecipe&) const = default;
};

struct Collider::Impl {
  Collider* collider = nullptr;         // null once the component is gone
  BulletPhysicsWorld* world = nullptr;  // null once unregistered or the world is gone
  RigidBody* rigidBody = nullptr;
  uint64_t id = 0;
  ShapeKind kind = ShapeKind::kNone;
  ColliderRecipe recipe;
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> children;
  std::unique_ptr<btRigidBody> object;
  Vec3 offset{0.0f};
  Pose pose;  // the object's world pose as Bullet last saw it
  // The transforms of the object and its parents when `pose` was taken: while they hold,
  // neither the pose nor the scale can have changed.
  struct Link {
    const SceneObject* object;
    Transform transform;
  };
  std::vector<Link> chain;
  bool inWorld = false;
  bool moved = true;    // placed by hand since the last trigger test
  bool queued = false;  // listed among the world's movers
  int sleptSteps = 0;   // consecutive steps that ended with the body asleep
  btDbvtNode* volumeLeaf = nullptr;  // a trigger volume's place in the world's tree of volumes
  bool falling = false;              // a body that falls straight, listed among the world's falling ones
  // The boxes of a box or compound collider in world space, while `boxesKnown`: dropped
  // whenever the Bullet object moves.
  std::vector<OrientedBox> boxes;
  bool boxesKnown = false;
  // For a body that falls straight through other bodies: what lies under it that it can land
  // on, found when the world's fixed colliders stood as `landingEpoch` says.
  std::vector<Impl*> landing;
  uint64_t landingEpoch = 0;
  btScalar fallSpeed = 0;

  // Moved by Bullet's solver.
  bool IsDynamic() const { return recipe.hasBody && !recipe.isKinematic && !recipe.fallsStraight; }
  // Moved by this world's straight fall.
  bool FallsStraight() const { return recipe.hasBody && !recipe.isKinematic && recipe.fallsStraight; }
  bool HasBody() const { return recipe.hasBody; }
  // A static or kinematic collider that bodies collide with.
  bool Fixed() const {
    return !recipe.isTrigger && (recipe.hasBody ? recipe.isKinematic : recipe.blocksBodies);
  }
  // Neither a body, a volume nor in any body's way: it meets nothing and stays out of the world.
  bool Inert() const { return !recipe.isTrigger && !recipe.hasBody && !recipe.blocksBodies; }
  // Bodies collide with it, so moving or removing it may leave them hanging.
  bool Blocks() const {
    return !recipe.isTrigger && (recipe.hasBody ? recipe.collidesWithBodies : recipe.blocksBodies);
  }
};

struct RigidBody::Impl {
  std::weak_ptr<Collider::Impl> collider;
};

namespace {

using ColliderState = Collider::Impl;

float SafeMass(float mass) { return std::isfinite(mass) ? std::max(mass, kMinMass) : 1.0f; }

ColliderRecipe RecipeOf(const Collider& collider, ShapeKind kind, const RigidBody* body) {
  ColliderRecipe recipe;
  recipe.scale = SafeScale(collider.Owner().LossyScale());
  if (kind == ShapeKind::kBox) {
    const auto& box = static_cast<const BoxCollider&>(collider);
    recipe.size = box.size;
    recipe.center = box.center;
  }
  if (kind == ShapeKind::kHull) recipe.points = static_cast<const ConvexCollider&>(collider).points;
  if (kind == ShapeKind::kCompound) recipe.boxes = static_cast<const CompoundBoxCollider&>(collider).boxes;
  recipe.isTrigger = collider.isTrigger;
  recipe.blocksBodies = collider.blocksBodies;
  recipe.hasBody = body != nullptr;
  if (body) {
    recipe.isKinematic = body->isKinematic;
    recipe.collidesWithBodies = body->collidesWithBodies;
    recipe.freezeRotation = body->freezeRotation;
    recipe.fallsStraight = body->fallsStraight;
    recipe.mass = SafeMass(body->mass);
  }
  return recipe;
}

// Compares without copying the hull points every step; the scale only when the transform
// chain changed, since it follows from it.
bool RecipeHolds(const ColliderState& state, bool checkScale) {
  const Collider& collider = *state.collider;
  const ColliderRecipe& r = state.recipe;
  if (r.isTrigger != collider.isTrigger || r.blocksBodies != collider.blocksBodies) return false;
  if (checkScale && !Near(r.scale, SafeScale(collider.Owner().LossyScale()))) return false;
  if (r.hasBody != (state.rigidBody != nullptr)) return false;
  if (state.rigidBody &&
      (r.isKinematic != state.rigidBody->isKinematic ||
       r.collidesWithBodies != state.rigidBody->collidesWithBodies ||
       r.freezeRotation != state.rigidBody->freezeRotation ||
       r.fallsStraight != state.rigidBody->fallsStraight || r.mass != SafeMass(state.rigidBody->mass)))
    return false;
  switch (state.kind) {
    case ShapeKind::kBox: {
      const auto& box = static_cast<const BoxCollider&>(collider);
      return r.size == box.size && r.center == box.center;
    }
    case ShapeKind::kHull:
      return r.points == static_cast<const ConvexCollider&>(collider).points;
    case ShapeKind::kCompound:
      return r.boxes == static_cast<const CompoundBoxCollider&>(collider).boxes;
    case ShapeKind::kNone:
      break;
  }
  return true;
}

bool SameTransform(const Transform& a, const Transform& b) {
  return a.localPosition == b.localPosition && a.localRotation == b.localRotation &&
         a.localScale == b.localScale;
}

void TakeChain(ColliderState& state) {
  state.chain.clear();
  for (const SceneObject* o = &state.collider->Owner(); o; o = o->Parent())
    state.chain.push_back({o, o->transform});
}

bool ChainHolds(const ColliderState& state) {
  size_t i = 0;
  for (const SceneObject* o = &state.collider->Owner(); o; o = o->Parent(), ++i)
    if (i >= state.chain.size() || state.chain[i].object != o ||
        !SameTransform(state.chain[i].transform, o->transform))
      return false;
  return i == state.chain.size();
}

btTransform BodyTransform(const Pose& pose, const Vec3& offset) {
  return btTransform(ToBt(pose.rotation), ToBt(pose.position + pose.rotation * offset));
}

struct FilterPair {
  int group;
  int mask;
};

// Triggers and colliders that block nothing pair with nothing in the world's own search;
// static and kinematic objects never pair with each other; solitary bodies pair only with
// static and kinematic objects.
constexpr int kSolitaryFilter = 64;
FilterPair FilterOf(const ColliderState& state) {
  using P = btBroadphaseProxy;
  if (state.recipe.isTrigger) return {P::SensorTrigger, 0};
  if (state.recipe.hasBody && !state.recipe.collidesWithBodies)
    return {kSolitaryFilter, P::StaticFilter | P::KinematicFilter};
  if (!state.recipe.hasBody && !state.recipe.blocksBodies) return {P::StaticFilter, 0};
  if (!state.recipe.hasBody) return {P::StaticFilter, P::AllFilter ^ (P::StaticFilter | P::KinematicFilter)};
  if (state.recipe.isKinematic)
    return {P::KinematicFilter, P::AllFilter ^ (P::StaticFilter | P::KinematicFilter)};
  return {P::DefaultFilter, P::AllFilter};
}

// What Bullet's own pair search sees: a body that falls straight is moved by this world, so
// to Bullet it is a static collider that bodies may rest on.
FilterPair WorldFilterOf(const ColliderState& state) {
  using P = btBroadphaseProxy;
  if (!state.FallsStraight()) return FilterOf(state);
  if (!state.recipe.collidesWithBodies) return {P::StaticFilter, 0};
  return {P::StaticFilter, P::AllFilter ^ (P::StaticFilter | P::KinematicFilter)};
}

bool Collides(const ColliderState& state, const FilterPair& other) {
  const FilterPair mine = FilterOf(state);
  return (mine.group & other.mask) != 0 && (other.group & mine.mask) != 0;
}

struct ProxyCollector : btBroadphaseAabbCallback {
  std::vector<ColliderState*> found;
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (auto* state = static_cast<ColliderState*>(object->getUserPointer())) found.push_back(state);
    return true;
  }
};

struct VolumeCollector : btDbvt::ICollide {
  std::vector<ColliderState*> found;
  void Process(const btDbvtNode* leaf) override { found.push_back(static_cast<ColliderState*>(leaf->data)); }
};

struct NearestContact : btCollisionWorld::ContactResultCallback {
  btScalar nearest = std::numeric_limits<btScalar>::max();
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    nearest = std::min(nearest, point.getDistance());
    return 0;
  }
};

// The boxes of a box or compound collider as they stand now; null for any other shape.
const std::vector<OrientedBox>* BoxesOf(ColliderState& state) {
  if (!state.object || (state.kind != ShapeKind::kBox && state.kind != ShapeKind::kCompound)) return nullptr;
  if (state.boxesKnown) return &state.boxes;
  std::vector<OrientedBox>& out = state.boxes;
  out.clear();
  const btTransform& body = state.object->getWorldTransform();
  if (state.kind == ShapeKind::kBox) {
    const auto& box = static_cast<const btBoxShape&>(*state.shape);
    out.push_back({body.getOrigin(), body.getBasis(), box.getHalfExtentsWithMargin()});
  } else {
    const auto& compound = static_cast<const btCompoundShape&>(*state.shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
      const btTransform t = body * compound.getChildTransform(i);
      const auto& box = static_cast<const btBoxShape&>(*compound.getChildShape(i));
      out.push_back({t.getOrigin(), t.getBasis(), box.getHalfExtentsWithMargin()});
    }
  }
  state.boxesKnown = true;
  return &state.boxes;
}

// The separating-axis test of two boxes, the first grown by `grow` on every side: the three
// face axes of each and the nine edge cross products. Touching faces do not overlap.
bool BoxesOverlap(const OrientedBox& a, const OrientedBox& b, btScalar grow) {
  constexpr btScalar kParallel = 1e-6f;
  const btVector3 ha = a.half + btVector3(grow, grow, grow);
  const btVector3& hb = b.half;
  btMatrix3x3 r, absR;
  const btVector3 d = b.center - a.center;
  btVector3 t;
  for (int i = 0; i < 3; ++i) {
    const btVector3 ai = a.basis.getColumn(i);
    t[i] = ai.dot(d);
    for (int j = 0; j < 3; ++j) {
      r[i][j] = ai.dot(b.basis.getColumn(j));
      absR[i][j] = std::abs(r[i][j]) + kParallel;
    }
  }
  for (int i = 0; i < 3; ++i)
    if (std::abs(t[i]) >= ha[i] + hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2]) return false;
  for (int j = 0; j < 3; ++j) {
    const btScalar tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::abs(tj) >= ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j] + hb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
      const btScalar rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
      if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) >= ra + rb) return false;
    }
  }
  return true;
}

// A box or compound's boxes; any other shape stands in by its bounds, in `spare`.
const std::vector<OrientedBox>& ShapeBoxes(ColliderState& state, std::vector<OrientedBox>& spare) {
  if (const auto* boxes = BoxesOf(state)) return *boxes;
  spare.clear();
  if (!state.object) return spare;
  btVector3 low, high;
  state.object->getCollisionShape()->getAabb(state.object->getWorldTransform(), low, high);
  spare.push_back({0.5f * (low + high), btMatrix3x3::getIdentity(), 0.5f * (high - low)});
  return spare;
}

// Boxes that touch or overlap by less than this count as apart, so a body resting on another
// is not taken to be inside it after the rounding of its landing.
constexpr btScalar kSweepSkin = 1e-3f;
constexpr btScalar kNoContact = 2;

btScalar Radius(const OrientedBox& box, const btVector3& axis) {
  return box.half[0] * std::abs(box.basis.getColumn(0).dot(axis)) +
         box.half[1] * std::abs(box.basis.getColumn(1).dot(axis)) +
         box.half[2] * std::abs(box.basis.getColumn(2).dot(axis));
}

// The half size of the box's bounds along the world axes.
btVector3 BoundsHalf(const OrientedBox& box) {
  return {Radius(box, {1, 0, 0}), Radius(box, {0, 1, 0}), Radius(box, {0, 0, 1})};
}

// Whether the bounds of `a`, stretched down by `drop` (below zero), can meet those of `b`:
// most pairs of boxes are told apart here without the separating axes.
bool SweptBoundsMeet(const OrientedBox& a, const btVector3& aHalf, btScalar drop, const OrientedBox& b) {
  const btVector3 bHalf = BoundsHalf(b);
  for (int i = 0; i < 3; ++i) {
    const btScalar low = a.center[i] - aHalf[i] + (i == 1 ? drop : 0), high = a.center[i] + aHalf[i];
    if (high <= b.center[i] - bHalf[i] + kSweepSkin || low >= b.center[i] + bHalf[i] - kSweepSkin)
      return false;
  }
  return true;
}

// The fraction (0 to 1) of a move of `a` by `drop` along y at which it first touches `b`:
// the separating-axis test swept along the move. kNoContact when they stay apart, and also
// when they overlap already at the start: then `a` passes through `b`.
btScalar FirstContact(const OrientedBox& a, const OrientedBox& b, btScalar drop) {
  const btVector3 d = b.center - a.center;
  btScalar enter = -std::numeric_limits<btScalar>::max(), exit = std::numeric_limits<btScalar>::max();
  // False when the boxes stay apart along `axis` for the whole move.
  const auto overlapsAlong = [&](btVector3 axis) {
    const btScalar length = axis.length();
    if (length < 1e-6f) return true;  // parallel edges give no axis
    axis /= length;
    const btScalar reach = Radius(a, axis) + Radius(b, axis) - kSweepSkin;
    const btScalar gap = d.dot(axis), speed = drop * axis.y();
    if (std::abs(speed) < 1e-9f) return std::abs(gap) < reach;
    btScalar from = (gap - reach) / speed, to = (gap + reach) / speed;
    if (from > to) std::swap(from, to);
    enter = std::max(enter, from);
    exit = std::min(exit, to);
    return enter <= exit;
  };
  for (int i = 0; i < 3; ++i)
    if (!overlapsAlong(a.basis.getColumn(i)) || !overlapsAlong(b.basis.getColumn(i))) return kNoContact;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (!overlapsAlong(a.basis.getColumn(i).cross(b.basis.getColumn(j)))) return kNoContact;
  return enter >= 0 && enter <= 1 ? enter : kNoContact;
}

//-----------------------------------------------------------------------------
// [SECTION] The world: registration
//-----------------------------------------------------------------------------

class BulletPhysicsWorld final : public IPhysicsWorld {
 public:
  BulletPhysicsWorld()
      : dispatcher_(&configuration_), world_(&dispatcher_, &broadphase_, &solver_, &configuration_) {
    // Bullet keeps this one threshold for every body of every world.
    gDeactivationTime = kSleepAfterSeconds;
    world_.setGravity(btVector3(0, kGravity, 0));
    // Sleeping bodies keep their bounds; everything placed by hand updates its own.
    world_.setForceUpdateAllAabbs(false);
    // New pairs are looked for in Bullet's own step, not whenever a collider moves: bodies that
    // fall straight and objects placed by hand move in steps where Bullet has nothing to solve.
    broadphase_.m_deferedcollide = true;
  }

  ~BulletPhysicsWorld() override {
    for (const auto& state : colliders_) {
      RemoveFromWorld(*state, false);
      state->object.reset();
      state->shape.reset();
      state->world = nullptr;
    }
  }

  void Register(Collider& collider) {
    if (collider.impl && collider.impl->world) return;
    auto state = std::make_shared<ColliderState>();
    state->collider = &collider;
    state->world = this;
    state->id = nextId_++;
    state->kind = KindOf(collider);
    // Several contact points per step let a hull settle flat instead of rocking and creeping
    // on the one point GJK finds. It slows every convex pair by half, so a world turns it on
    // with its first hull; the game's boxes never pay for it.
    if (state->kind == ShapeKind::kHull && !multipoint_) {
      configuration_.setConvexConvexMultipointIterations(3, 3);
      multipoint_ = true;
    }
    collider.impl = state;
    if (RigidBody* body = collider.Owner().GetComponent<RigidBody>()) Link(*state, *body);
    colliders_.push_back(state);
    Rebuild(*state);
  }

  void Unregister(ColliderState& state) {
    RemoveFromWorld(state, true);
    if (state.rigidBody && state.rigidBody->impl) state.rigidBody->impl->collider.reset();
    state.rigidBody = nullptr;
    state.world = nullptr;
    ForgetPairs(state.id);
    std::erase(movers_, &state);
    std::erase_if(colliders_, [&](const auto& s) { return s.get() == &state; });
  }

  void AttachBody(ColliderState& state, RigidBody& body) {
    Link(state, body);
    Rebuild(state);
  }

  void DetachBody(ColliderState& state) {
    state.rigidBody = nullptr;
    Rebuild(state);
  }

  void Step(Scene& scene, float dt) override;

 private:
  using PairKey = std::pair<uint64_t, uint64_t>;
  struct Enter {
    std::shared_ptr<ColliderState> trigger;
    std::shared_ptr<ColliderState> other;
  };

  static void Link(ColliderState& state, RigidBody& body) {
    state.rigidBody = &body;
    if (!body.impl) body.impl = std::make_shared<RigidBody::Impl>();
    body.impl->collider = state.collider ? state.collider->impl : nullptr;
  }

  static std::shared_ptr<ColliderState> Shared(const ColliderState& state) {
    return state.collider ? state.collider->impl : nullptr;
  }

  void Touch(const PairKey& key) {
    pairs_.insert(key);
    pairs_.insert({key.second, key.first});
  }
  void Untouch(const PairKey& key) {
    pairs_.erase(key);
    pairs_.erase({key.second, key.first});
  }
  void ForgetPairs(uint64_t id) {
    for (auto it = pairs_.lower_bound({id, 0}); it != pairs_.end() && it->first == id; it = pairs_.erase(it))
      pairs_.erase({it->second, id});
  }

  // Makes the Bullet object anew from the component's current values and pose, keeping
  // the velocity of a body that was already moving.
  void Rebuild(ColliderState& state) {
    btVector3 linear(0, 0, 0), angular(0, 0, 0);
    if (state.object && state.IsDynamic()) {
      linear = state.object->getLinearVelocity();
      angular = state.object->getAngularVelocity();
    } else if (state.FallsStraight()) {
      linear.setY(state.fallSpeed);
    }
    RemoveFromWorld(state, true);
    state.object.reset();
    state.boxesKnown = false;
    state.landingEpoch = 0;
    state.recipe = RecipeOf(*state.collider, state.kind, state.rigidBody);
    BuiltShape built = BuildShape(*state.collider, state.kind, state.recipe.scale);
    state.shape = std::move(built.shape);
    state.children = std::move(built.children);
    state.offset = built.offset;
    state.pose = WorldPose(state.collider->Owner());
    TakeChain(state);
    MarkMoved(state);
    state.sleptSteps = 0;
    state.fallSpeed = state.FallsStraight() ? std::min(linear.y(), btScalar(0)) : 0;
    if (!state.shape) return;

    const btScalar mass = state.IsDynamic() ? state.recipe.mass : 0;
    btVector3 inertia(0, 0, 0);
    if (mass > 0) state.shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, state.shape.get(), inertia);
    info.m_startWorldTransform = BodyTransform(state.pose, state.offset);
    state.object = std::make_unique<btRigidBody>(info);
    state.object->setUserPointer(&state);
    int flags = state.object->getCollisionFlags();
    if (state.recipe.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (state.recipe.hasBody && state.recipe.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    state.object->setCollisionFlags(flags);
    if (state.recipe.isKinematic) state.object->setActivationState(DISABLE_DEACTIVATION);
    if (state.recipe.freezeRotation) {
      state.object->setAngularFactor(0);
      angular.setZero();
    }
    state.object->setLinearVelocity(linear);
    state.object->setAngularVelocity(angular);
    if (state.collider->IsActiveAndEnabled()) AddToWorld(state);
  }

  void AddToWorld(ColliderState& state) {
    if (state.inWorld || !state.object || state.Inert()) return;
    const FilterPair filter = WorldFilterOf(state);
    world_.addRigidBody(state.object.get(), filter.group, filter.mask);
    state.inWorld = true;
    if (state.Fixed()) ++fixedEpoch_;
    if (state.recipe.isTrigger) state.volumeLeaf = volumes_.insert(BoundsOf(state), &state);
    MarkMoved(state);
    if (state.FallsStraight()) StartFalling(state);
    if (!state.IsDynamic() && state.Blocks()) WakeAround(state);
  }

  void RemoveFromWorld(ColliderState& state, bool wakeNeighbours) {
    if (!state.inWorld) return;
    btVector3 low, high;
    state.object->getCollisionShape()->getAabb(state.object->getWorldTransform(), low, high);
    world_.removeRigidBody(state.object.get());
    state.inWorld = false;
    if (state.Fixed()) ++fixedEpoch_;
    if (state.volumeLeaf) volumes_.remove(state.volumeLeaf);
    state.volumeLeaf = nullptr;
    StopFalling(state);
    ForgetPairs(state.id);
    if (wakeNeighbours && state.Blocks()) WakeAround(low, high, FilterOf(state));
  }

  static btDbvtVolume BoundsOf(const ColliderState& state) {
    const btBroadphaseProxy* proxy = state.object->getBroadphaseHandle();
    return btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
  }

  // After the object moved; Bullet's own step updates the bounds of what it moves.
  void UpdateBounds(ColliderState& state, bool bulletMovedIt = false) {
    if (!bulletMovedIt) world_.updateSingleAabb(state.object.get());
    if (!state.volumeLeaf) return;
    btDbvtVolume bounds = BoundsOf(state);
    volumes_.update(state.volumeLeaf, bounds);
  }

  void WakeAround(const ColliderState& cause) {
    btVector3 low, high;
    cause.object->getCollisionShape()->getAabb(cause.object->getWorldTransform(), low, high);
    WakeAround(low, high, FilterOf(cause), &cause);
  }

  // Wakes the sleeping bodies near the bounds that could have rested on a collider of `cause`'s
  // filter, and lets the resting ones that fall straight fall again.
  void WakeAround(const btVector3& low, const btVector3& high, const FilterPair& cause,
                  const ColliderState* except = nullptr) {
    const btVector3 gap(kWakeGap, kWakeGap, kWakeGap);
    ProxyCollector near;
    broadphase_.aabbTest(low - gap, high + gap, near);
    for (ColliderState* other : near.found)
      if (other != except) Wake(*other, cause);
  }

  void Wake(ColliderState& other, const FilterPair& cause) {
    if (!Collides(other, cause)) return;
    if (other.IsDynamic() && other.object && !other.object->isActive()) {
      other.object->activate(true);
      other.sleptSteps = 0;
    }
    if (other.FallsStraight() && other.inWorld) StartFalling(other);
  }

  // Lists a body that falls straight among the falling ones, in the order of the colliders'
  // creation, so the oldest moves first.
  void StartFalling(ColliderState& state) {
    if (state.falling) return;
    state.falling = true;
    const auto at = std::lower_bound(falling_.begin(), falling_.end(), state.id,
                                     [](const ColliderState* s, uint64_t id) { return s->id < id; });
    falling_.insert(at, &state);
  }

  void StopFalling(ColliderState& state) {
    if (!state.falling) return;
    state.falling = false;
    state.fallSpeed = 0;
    std::erase(falling_, &state);
  }

  // Queues the collider for the next trigger test, once.
  void MarkMoved(ColliderState& state) {
    if (state.moved && state.queued) return;
    state.moved = true;
    if (!state.queued) {
      state.queued = true;
      movers_.push_back(&state);
    }
  }

  bool AnyBodyAwake() const {
    const auto& bodies = world_.getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i)
      if (bodies[i]->isActive()) return true;
    return false;
  }

  void SyncFromScene();
  void Place(ColliderState& state, const Pose& pose);
  void WriteBack();
  void Fall(ColliderState& state, btScalar dt);
  std::vector<Enter> FindTriggerEnters();
  void TestPair(ColliderState& a, ColliderState& b, std::set<PairKey>& tested, std::vector<Enter>& began);
  bool Overlaps(ColliderState& trigger, ColliderState& other, bool wasOverlapping);

  // Bullet's default pools hold 4 096 contact manifolds and as many pair algorithms (4.4 MB,
  // all of it touched as the free list is built). The workshop keeps far fewer pairs in
  // contact at once; past the pool, Bullet allocates each one on the heap as it is needed.
  static btDefaultCollisionConstructionInfo Pools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
  }
  btDefaultCollisionConfiguration configuration_{Pools()};
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::vector<std::shared_ptr<ColliderState>> colliders_;  // registration order
  // The trigger overlaps at the last step, each as (a, b) and (b, a): the pairs of one
  // collider are one range.
  std::set<PairKey> pairs_;
  // Colliders placed by hand, rebuilt or awake since the last trigger test.
  std::vector<ColliderState*> movers_;
  // Bodies that fall straight and have not come to rest, in creation order.
  std::vector<ColliderState*> falling_;
  // The trigger volumes in the world, apart: what moves asks them alone whether it entered one.
  btDbvt volumes_;
  // Counts the changes to the static and kinematic colliders: while it holds, what a body
  // that falls through other bodies can land on holds too.
  uint64_t fixedEpoch_ = 1;
  struct FallScratch {  // kept between steps, so a fall allocates nothing
    ProxyCollector below;
    std::vector<OrientedBox> mine, theirs;
    std::vector<btVector3> mineHalf;
  } fallScratch_;
  struct TriggerScratch {
    ProxyCollector proxies;
    VolumeCollector volumes;
  } triggerScratch_;
  uint64_t nextId_ = 1;
  bool multipoint_ = false;
};

//-----------------------------------------------------------------------------
// [SECTION] The world: one step
//-----------------------------------------------------------------------------

void BulletPhysicsWorld::Step(Scene& scene, float dt) {
  SyncFromScene();
  // Nothing awake and nothing moved: the step would change nothing and find no contact.
  const bool awake = AnyBodyAwake();
  if (!awake && movers_.empty() && falling_.empty()) return;
  if (awake) {
    // One fixed step of exactly dt: the same inputs give the same poses on every run.
    world_.stepSimulation(dt, 1, dt);
    WriteBack();
  }
  // A body that lands wakes no other falling one out of turn: the list is walked as it was.
  const std::vector<ColliderState*> falling = falling_;
  for (ColliderState* state : falling)
    if (state->falling) Fall(*state, dt);
  for (const Enter& enter : FindTriggerEnters()) {
    // A receiver may react by changing the scene; each side is checked before it is told.
    if (!enter.trigger->collider || !enter.other->collider) continue;
    scene.SendTriggerEnter(enter.trigger->collider->Owner(), *enter.other->collider);
    if (!enter.trigger->collider || !enter.other->collider) continue;
    scene.SendTriggerEnter(enter.other->collider->Owner(), *enter.trigger->collider);
  }
}

// Follows what the game did to the objects since the last step: activity, component
// values, and poses set by hand (static and kinematic colliders, teleported bodies).
void BulletPhysicsWorld::SyncFromScene() {
  for (size_t i = 0; i < colliders_.size(); ++i) {
    ColliderState& state = *colliders_[i];
    const bool active = state.collider->IsActiveAndEnabled();
    if (!active) {
      RemoveFromWorld(state, true);
      continue;
    }
    const bool chainHolds = ChainHolds(state);
    if (!RecipeHolds(state, !chainHolds)) {
      Rebuild(state);
      continue;
    }
    // Its pose is taken when it becomes something that meets others (a rebuild).
    if (state.Inert()) continue;
    if (!state.inWorld) {
      Place(state, WorldPose(state.collider->Owner()));
      AddToWorld(state);
      continue;
    }
    if (chainHolds) continue;
    const Pose now = WorldPose(state.collider->Owner());
    if (!Near(now.position, state.pose.position) || !Near(now.rotation, state.pose.rotation))
      Place(state, now);
    else
      TakeChain(state);
  }
}

void BulletPhysicsWorld::Place(ColliderState& state, const Pose& pose) {
  if (!state.object || !Finite(pose.position) || !Finite(pose.rotation)) return;
  const bool wasInWorld = state.inWorld;
  btVector3 oldLow, oldHigh;
  if (wasInWorld)
    state.object->getCollisionShape()->getAabb(state.object->getWorldTransform(), oldLow, oldHigh);
  state.pose = pose;
  TakeChain(state);
  MarkMoved(state);
  state.landingEpoch = 0;
  if (wasInWorld && state.Fixed()) ++fixedEpoch_;
  const btTransform transform = BodyTransform(pose, state.offset);
  state.object->setWorldTransform(transform);
  state.boxesKnown = false;
  // A kinematic body keeps its previous transform here, so Bullet derives its velocity.
  if (!state.recipe.isKinematic) state.object->setInterpolationWorldTransform(transform);
  if (!wasInWorld) return;
  UpdateBounds(state);
  if (state.IsDynamic()) {
    state.object->activate(true);
    state.sleptSteps = 0;
    return;
  }
  if (state.FallsStraight()) StartFalling(state);
  if (state.Blocks()) {
    WakeAround(oldLow, oldHigh, FilterOf(state), &state);
    WakeAround(state);
  }
}

// Gravity as Bullet applies it (the speed first, then the position), then the move is cut
// at the first contact of the body's boxes with the boxes of what lies below.
void BulletPhysicsWorld::Fall(ColliderState& state, btScalar dt) {
  if (!state.object) return StopFalling(state);
  state.fallSpeed += kGravity * dt;
  const btScalar drop = state.fallSpeed * dt;
  btVector3 low, high;
  state.object->getCollisionShape()->getAabb(state.object->getWorldTransform(), low, high);
  const FilterPair filter = FilterOf(state);
  std::vector<ColliderState*>* below = &fallScratch_.below.found;
  below->clear();
  const btVector3 gap(kWakeGap, kWakeGap, kWakeGap);
  if (state.recipe.collidesWithBodies) {
    // One look serves the sweep and the wake of what rests on its top, after the move.
    broadphase_.aabbTest(low + btVector3(0, drop, 0) - gap, high + gap, fallScratch_.below);
  } else {
    // It can land only on static and kinematic colliders: those under it are looked up once
    // for the whole fall, again only when one of them changed.
    if (state.landingEpoch != fixedEpoch_) {
      broadphase_.aabbTest(btVector3(low.x(), -BT_LARGE_FLOAT, low.z()), high, fallScratch_.below);
      state.landing.clear();
      for (ColliderState* other : fallScratch_.below.found)
        if (other != &state && other->inWorld && !other->recipe.isTrigger && Collides(*other, filter))
          state.landing.push_back(other);
      state.landingEpoch = fixedEpoch_;
    }
    below = &state.landing;
  }
  const std::vector<OrientedBox>& mine = ShapeBoxes(state, fallScratch_.mine);
  std::vector<btVector3>& mineHalf = fallScratch_.mineHalf;
  mineHalf.clear();
  for (const OrientedBox& a : mine) mineHalf.push_back(BoundsHalf(a));
  btScalar reach = 1;
  for (ColliderState* other : *below) {
    if (other == &state || !other->inWorld || other->recipe.isTrigger || !Collides(*other, filter)) continue;
    const std::vector<OrientedBox>& theirs = ShapeBoxes(*other, fallScratch_.theirs);
    for (size_t i = 0; i < mine.size(); ++i)
      for (const OrientedBox& b : theirs)
        if (SweptBoundsMeet(mine[i], mineHalf[i], drop, b))
          reach = std::min(reach, FirstContact(mine[i], b, drop));
  }
  btTransform transform = state.object->getWorldTransform();
  transform.getOrigin().setY(transform.getOrigin().y() + reach * drop);
  state.object->setWorldTransform(transform);
  state.object->setInterpolationWorldTransform(transform);
  state.boxesKnown = false;
  UpdateBounds(state);
  SceneObject& owner = state.collider->Owner();
  owner.SetWorldPosition(ToVec(transform.getOrigin()) - state.pose.rotation * state.offset);
  state.pose = WorldPose(owner);
  TakeChain(state);
  MarkMoved(state);
  if (reach < 1) StopFalling(state);
  // What rested on its top falls after it.
  if (!state.recipe.collidesWithBodies) return;
  const btVector3 topLow = btVector3(low.x(), high.y(), low.z()) - gap, topHigh = high + gap;
  for (ColliderState* other : fallScratch_.below.found) {
    if (other == &state || !other->object) continue;
    const btBroadphaseProxy* proxy = other->object->getBroadphaseHandle();
    if (proxy && TestAabbAgainstAabb2(proxy->m_aabbMin, proxy->m_aabbMax, topLow, topHigh))
      Wake(*other, filter);
  }
}

// Only bodies Bullet moves are visited; a body counts as moving until it has ended two steps
// asleep, since the step in which it fell asleep may still have moved it.
void BulletPhysicsWorld::WriteBack() {
  const auto& bodies = world_.getNonStaticRigidBodies();
  for (int i = 0; i < bodies.size(); ++i) {
    auto* found = static_cast<ColliderState*>(bodies[i]->getUserPointer());
    if (!found || !found->IsDynamic()) continue;
    ColliderState& state = *found;
    const bool asleep = !state.object->isActive();
    if (asleep && state.sleptSteps >= 2) continue;
    if (!asleep || state.sleptSteps == 0) {
      state.boxesKnown = false;
      const btTransform& t = state.object->getWorldTransform();
      const Quat rotation = ToQuat(t.getRotation());
      SceneObject& owner = state.collider->Owner();
      owner.SetWorldPosition(ToVec(t.getOrigin()) - rotation * state.offset);
      owner.SetWorldRotation(rotation);
      state.pose = WorldPose(owner);
      TakeChain(state);
      UpdateBounds(state, true);
    }
    state.sleptSteps = asleep ? state.sleptSteps + 1 : 0;
    if (!state.queued) {
      state.queued = true;
      movers_.push_back(&state);
    }
  }
}

//-----------------------------------------------------------------------------
// [SECTION] The world: trigger volumes
//-----------------------------------------------------------------------------

// Each moving collider asks the broadphase for what its bounds touch. A pair counts only when
// one side has a RigidBody: two static colliders never meet, so a carried object moved by hand
// enters the box only once it is given a body. The contacts that began are reported in the
// order of the volumes' creation, then of the other sides'.
std::vector<BulletPhysicsWorld::Enter> BulletPhysicsWorld::FindTriggerEnters() {
  std::vector<Enter> began;
  std::set<PairKey> tested;
  std::vector<ColliderState*> movers;
  movers.swap(movers_);
  for (ColliderState* mover : movers) {
    mover->queued = false;
    mover->moved = false;
  }
  for (ColliderState* mover : movers) {
    if (!mover->inWorld || !mover->object) continue;
    const btBroadphaseProxy* proxy = mover->object->getBroadphaseHandle();
    std::vector<ColliderState*>* found;
    if (mover->recipe.isTrigger) {
      triggerScratch_.proxies.found.clear();
      broadphase_.aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, triggerScratch_.proxies);
      found = &triggerScratch_.proxies.found;
    } else {
      // Anything else can only enter a volume.
      triggerScratch_.volumes.found.clear();
      volumes_.collideTV(volumes_.m_root, btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax),
                         triggerScratch_.volumes);
      found = &triggerScratch_.volumes.found;
    }
    for (ColliderState* other : *found)
      if (other != mover && other->inWorld && (mover->recipe.isTrigger || other->recipe.isTrigger))
        TestPair(*mover, *other, tested, began);
  }
  // Pairs whose sides moved apart beyond their bounds were not met again: they ended.
  for (const ColliderState* mover : movers) {
    const uint64_t id = mover->id;
    for (auto it = pairs_.lower_bound({id, 0}); it != pairs_.end() && it->first == id;) {
      const uint64_t other = it->second;
      if (tested.contains(std::minmax(id, other))) {
        ++it;
        continue;
      }
      pairs_.erase({other, id});
      it = pairs_.erase(it);
    }
  }
  std::sort(began.begin(), began.end(), [](const Enter& a, const Enter& b) {
    return std::pair(a.trigger->id, a.other->id) < std::pair(b.trigger->id, b.other->id);
  });
  return began;
}

void BulletPhysicsWorld::TestPair(ColliderState& a, ColliderState& b, std::set<PairKey>& tested,
                                  std::vector<Enter>& began) {
  if (!a.HasBody() && !b.HasBody()) return;
  const PairKey key = std::minmax(a.id, b.id);
  if (!tested.insert(key).second) return;
  // Of two volumes the older one is the one that feels the other.
  ColliderState& trigger = a.recipe.isTrigger && (!b.recipe.isTrigger || a.id < b.id) ? a : b;
  ColliderState& other = &trigger == &a ? b : a;
  const bool was = pairs_.contains(key);
  if (!Overlaps(trigger, other, was)) {
    if (was) Untouch(key);
    return;
  }
  if (was) return;
  Touch(key);
  began.push_back({Shared(trigger), Shared(other)});
}

// Boxes and compounds of boxes, the volumes and the finished objects, are tested here by
// separating axes: Bullet's closest-point query runs GJK and EPA even for two boxes.
bool BulletPhysicsWorld::Overlaps(ColliderState& trigger, ColliderState& other, bool wasOverlapping) {
  const auto* a = BoxesOf(trigger);
  const auto* b = BoxesOf(other);
  if (a && b) {
    const btScalar grow = wasOverlapping ? kTriggerExitGap : 0;
    for (const OrientedBox& x : *a)
      for (const OrientedBox& y : *b)
        if (BoxesOverlap(x, y, grow)) return true;
    return false;
  }
  NearestContact contact;
  contact.m_closestDistanceThreshold = kTriggerExitGap;
  world_.contactPairTest(trigger.object.get(), other.object.get(), contact);
  return wasOverlapping ? contact.nearest < kTriggerExitGap : contact.nearest < 0;
}

BulletPhysicsWorld* WorldOf(const Component& component) {
  return dynamic_cast<BulletPhysicsWorld*>(component.GetScene().GetPhysics());
}

}  // namespace

std::unique_ptr<IPhysicsWorld> CreatePhysicsWorld() { return std::make_unique<BulletPhysicsWorld>(); }

//-----------------------------------------------------------------------------
// [SECTION] Component hooks
//-----------------------------------------------------------------------------

void Collider::Awake() {
  if (BulletPhysicsWorld* world = WorldOf(*this)) world->Register(*this);
}

void Collider::OnDestroy() {
  if (!impl) return;
  if (impl->world) impl->world->Unregister(*impl);
  impl->collider = nullptr;
}

void RigidBody::Awake() {
  if (!impl) impl = std::make_shared<Impl>();
  Collider* collider = Owner().GetComponent<Collider>();
  if (collider && collider->impl && collider->impl->world && collider->impl->rigidBody != this)
    collider->impl->world->AttachBody(*collider->impl, *this);
}

void RigidBody::OnDestroy() {
  if (!impl) return;
  if (const auto collider = impl->collider.lock(); collider && collider->world && collider->rigidBody == this)
    collider->world->DetachBody(*collider);
  impl->collider.reset();
}

Vec3 RigidBody::GetVelocity() const {
  const auto collider = impl ? impl->collider.lock() : nullptr;
  if (collider && collider->FallsStraight()) return Vec3(0.0f, static_cast<float>(collider->fallSpeed), 0.0f);
  if (!collider || !collider->object || !collider->IsDynamic()) return Vec3(0.0f);
  return ToVec(collider->object->getLinearVelocity());
}

}  // namespace sh

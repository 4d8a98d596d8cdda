/*
 * Works out where an object stands in the hierarchy and whether it is active. World position,
 * rotation and scale are recomputed through the parents on each call, so a changed local value
 * shows at once in everything below it. Activity is cached instead, so a new parent or active flag
 * has to drop the cache of the subtree. The links are plain pointers, since the Scene owns the
 * objects.
 */
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Scene.h"

namespace sh {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)) {}
SceneObject::~SceneObject() = default;

std::string SceneObject::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

Mat4 SceneObject::LocalMatrix() const {
  // Multiplied in this order, a point is scaled first, then rotated, then moved.
  Mat4 m = glm::translate(Mat4(1.0f), transform.localPosition);
  m *= glm::mat4_cast(transform.localRotation);
  return glm::scale(m, transform.localScale);
}

Mat4 SceneObject::WorldMatrix() const {
  return parent_ ? parent_->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

Vec3 SceneObject::WorldPosition() const {
  // An object's own rotation and scale cannot move its origin, so the parent's matrix is enough.
  return parent_ ? Vec3(parent_->WorldMatrix() * Vec4(transform.localPosition, 1.0f)) : transform.localPosition;
}

Quat SceneObject::WorldRotation() const {
  return parent_ ? parent_->WorldRotation() * transform.localRotation : transform.localRotation;
}

Vec3 SceneObject::LossyScale() const {
  return parent_ ? parent_->LossyScale() * transform.localScale : transform.localScale;
}

void SceneObject::SetWorldPosition(const Vec3& position) {
  // Under an unrotated, unscaled parent at x = 10, world x = 12 is stored as local x = 2.
  transform.localPosition =
      parent_ ? Vec3(glm::inverse(parent_->WorldMatrix()) * Vec4(position, 1.0f)) : position;
}

void SceneObject::SetWorldRotation(const Quat& rotation) {
  transform.localRotation = parent_ ? glm::inverse(parent_->WorldRotation()) * rotation : rotation;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
  if (parent == parent_) {
    SetAsLastSibling();
    return;
  }
  // The walk starts at `parent` itself, so an object cannot become its own parent either.
  for (const SceneObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Taken before the links change, because all three are computed through the old parent.
  const Vec3 worldPos = WorldPosition();
  const Quat worldRot = WorldRotation();
  const Vec3 worldScale = LossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  DropActivityCache();
  if (keepWorld) {
    SetWorldPosition(worldPos);
    SetWorldRotation(worldRot);
    // World scale 2 under a parent of scale 4 becomes local 0.5.
    const Vec3 parentScale = parent_ ? parent_->LossyScale() : Vec3(1.0f);
    transform.localScale = worldScale / glm::max(parentScale, Vec3(1e-6f));
  }
  scene_.TouchHierarchy();
}

int SceneObject::SiblingIndex() const {
  if (!parent_) return 0;
  const auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void SceneObject::SetAsLastSibling() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  std::erase(siblings, this);
  siblings.push_back(this);
}

SceneObject* SceneObject::Find(std::string_view relativePath) const {
  const SceneObject* current = this;
  while (!relativePath.empty()) {
    const size_t slash = relativePath.find('/');
    const std::string_view part = relativePath.substr(0, slash);
    const SceneObject* next = nullptr;
    // The first live match in sibling order wins, inactive ones included; an empty path skips the
    // loop and returns this object.
    for (const SceneObject* child : current->children_)
      if (!child->destroyed_ && child->name_ == part) {
        next = child;
        break;
      }
    if (!next) return nullptr;
    current = next;
    relativePath = slash == std::string_view::npos ? std::string_view{} : relativePath.substr(slash + 1);
  }
  return const_cast<SceneObject*>(current);
}

void SceneObject::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  DropActivityCache();
  // Only a shown object can let a waiting component start.
  if (active) scene_.TouchHierarchy();
}

bool SceneObject::ActiveInHierarchy() const {
  if (!activityCached_) {
    // An object switched off itself stores false without asking its parent; that stays right
    // whatever the parents do, until its own flag changes.
    cachedActive_ = active_ && !destroyed_ && (!parent_ || parent_->ActiveInHierarchy());
    activityCached_ = true;
  }
  return cachedActive_;
}

void SceneObject::DropActivityCache() {
  if (!activityCached_) return;
  activityCached_ = false;
  for (SceneObject* child : children_) child->DropActivityCache();
}

void SceneObject::RegisterComponent(Component& component) { scene_.RegisterComponent(component); }

}  // namespace sh

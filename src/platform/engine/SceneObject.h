#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace sh {

class Scene;

// Local position, rotation and scale relative to the parent.
struct Transform {
  Vec3 localPosition{0.0f};
  Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale{1.0f};
};

// A named object in the scene with a transform, a place in the hierarchy, an active flag
// and components. Created and destroyed only through its Scene.
class SceneObject {
 public:
  SceneObject(Scene& scene, std::string name);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Names from the root, joined by '/'.
  std::string Path() const;

  Transform transform;
  Mat4 LocalMatrix() const;
  Mat4 WorldMatrix() const;
  Vec3 WorldPosition() const;
  Quat WorldRotation() const;
  Vec3 LossyScale() const;
  void SetWorldPosition(const Vec3& position);
  void SetWorldRotation(const Quat& rotation);

  SceneObject* Parent() const { return parent_; }
  // Moves this object under `parent` (null: the top level) as its last child. With
  // keepWorld the world position and rotation stay; otherwise the local values stay.
  void SetParent(SceneObject* parent, bool keepWorld = true);
  const std::vector<SceneObject*>& Children() const { return children_; }
  SceneObject* Child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  size_t ChildCount() const { return children_.size(); }
  int SiblingIndex() const;
  void SetAsLastSibling();
  // Finds a descendant by a relative path of names ("Head/Nozzle"); null when none.
  SceneObject* Find(std::string_view relativePath) const;

  bool ActiveSelf() const { return active_; }
  void SetActive(bool active);
  // Active, and so are all parents.
  bool ActiveInHierarchy() const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  // This object first, then descendants depth-first.
  template <class T>
  T* GetComponentInChildren() const;
  // This object first, then its parents.
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  Scene& GetScene() const { return scene_; }
  bool IsDestroyed() const { return destroyed_; }

 private:
  friend class Scene;
  void RegisterComponent(Component& component);
  // Drops the cached activity of this object and everything under it. A child's cache is
  // only ever filled after its parent's, so a subtree already dropped stops the walk.
  void DropActivityCache();

  Scene& scene_;
  std::string name_;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  bool destroyed_ = false;
  uint64_t order_ = 0;  // creation order in the scene
  mutable bool activityCached_ = false;
  mutable bool cachedActive_ = true;
};

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *owned;
  ref.owner_ = this;
  ref.hasUpdate_ = Component::kDeclares<T>::update;
  ref.hasFixedUpdate_ = Component::kDeclares<T>::fixedUpdate;
  components_.push_back(std::move(owned));
  RegisterComponent(ref);
  return ref;
}

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
  return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren() const {
  if (T* t = GetComponent<T>()) return t;
  for (SceneObject* child : children_)
    if (T* t = child->GetComponentInChildren<T>()) return t;
  return nullptr;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

}  // namespace sh

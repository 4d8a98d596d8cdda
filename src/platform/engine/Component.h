#pragma once
#include <functional>
#include <string>
#include <type_traits>

#include "platform/engine/Routine.h"

namespace sh {

class Scene;
class SceneObject;
class Collider;

// Base of every behaviour in the scene. The scene calls the hooks; see Scene for when.
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  // Creation hook: at once when added, or when the surrounding build or template copy ends.
  virtual void Awake() {}
  // Start hook: once, before the first fixed or frame tick, when first active.
  virtual void Start() {}
  // Frame tick.
  virtual void Update() {}
  // Fixed tick, every fixed step of game time.
  virtual void FixedUpdate() {}
  // The app goes to the background (true) or comes back (false).
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  // A collider entered a trigger volume on this object, or this object entered one.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  // Just before the component is freed (end of the frame of its Destroy, or scene end).
  virtual void OnDestroy() {}

  SceneObject& Owner() const { return *owner_; }
  Scene& GetScene() const;
  // Enabled and on an object active in the hierarchy.
  bool IsActiveAndEnabled() const;
  bool enabled = true;

  // Starts a routine owned by this component; its first step runs before this returns.
  // Returns an id for StopRoutine.
  int StartRoutine(Routine routine);
  void StopRoutine(int id);
  void StopAllRoutines();
  // Calls `fn` after `delaySeconds` of game time, unless this component is gone by then.
  void Invoke(std::function<void()> fn, double delaySeconds);

  bool HasStarted() const { return started_; }

 private:
  friend class Scene;
  friend class SceneObject;

  // Whether T or a class between it and Component declares the frame or fixed tick. The scene
  // ticks only those, so a component without the hook costs nothing per step. A declaration
  // it cannot see (a private override) counts as one.
  template <class T>
  struct kDeclares {
    static constexpr bool update =
        !requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; };
    static constexpr bool fixedUpdate =
        !requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>; };
  };

  SceneObject* owner_ = nullptr;
  bool started_ = false;
  bool destroyed_ = false;
  uint64_t order_ = 0;  // registration order in the scene
  bool hasUpdate_ = true;
  bool hasFixedUpdate_ = true;
};

}  // namespace sh

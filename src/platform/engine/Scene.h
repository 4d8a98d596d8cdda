#pragma once
// The scene: every object, the main loop and the services the components reach through it.
//
// The order within one frame (Frame):
//   1. pending start hooks, then pointer events from this frame's input
//   2. fixed ticks, 0 or more (0.02 s each); before each, pending start hooks; after each,
//      one physics step with its trigger contacts
//   3. frame ticks
//   4. delayed calls and routine steps that are due
//   5. rendering (the host's callback), between the step observer's calls when one is set
//   6. destruction of the objects destroyed during the frame
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/Services.h"
#include "platform/engine/Input.h"
#include "platform/engine/Random.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace sh {

class EventSystem;
class IPhysicsWorld;

// Watches the fixed steps for what is drawn between them (a window host smooths what moves
// on the fixed step; a host that draws nothing sets none). Each call comes from Frame().
class IStepObserver {
 public:
  virtual ~IStepObserver() = default;
  // `last`: no further tick runs in this frame (a frame that catches up runs several).
  virtual void BeforeFixedTick(Scene& scene, bool last) = 0;
  virtual void AfterFixedTick(Scene& scene, bool last) = 0;
  // Around the render callback; `fraction` is how far real time has gone from the last
  // fixed tick towards the next, 0 to 1.
  virtual void BeforeRender(Scene& scene, double fraction) = 0;
  virtual void AfterRender(Scene& scene) = 0;
  // Objects were just marked destroyed and are about to be freed.
  virtual void ObjectsDying(Scene& scene) = 0;
};

// A scene object stored as an asset and copied at run time: `build` fills a fresh root.
struct ObjectTemplate {
  std::string name;
  std::function<void(SceneObject& root)> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

class Scene {
 public:
  static constexpr double kFixedStep = 0.02;
  // Real time caught up per frame at most; the rest is dropped so a stall never spirals.
  static constexpr double kMaxCatchUp = 0.25;

  explicit Scene(uint64_t seed = 1);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  // Creates an empty object at the top level, or under `parent` with local values zero.
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  // Copies a template: builds it under `parent` and runs the creation hooks of everything
  // it made before returning, so the caller may call into the copy before its start hook.
  SceneObject& Instantiate(const ObjectTemplate& objectTemplate, SceneObject* parent = nullptr);
  // Marks an object and its descendants for destruction at the end of the frame.
  void Destroy(SceneObject& object);

  // While a build is open, creation hooks wait until the outermost build ends.
  void BeginBuild();
  void EndBuild();

  // Finds an object by a path of names from the top level ("Canvas/Hud/Money").
  SceneObject* Find(std::string_view path) const;
  std::vector<SceneObject*> Roots() const;
  // True while `object` is a live object of this scene (not yet freed).
  bool Contains(const SceneObject* object) const;

  template <class T>
  T* FindObjectOfType() const {
    for (Component* c : components_)
      if (c && !c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> found;
    for (Component* c : components_)
      if (c && !c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
    return found;
  }

  // One frame of `realDeltaSeconds`; `render` runs at step 5.
  void Frame(double realDeltaSeconds, const std::function<void()>& render = {});
  // Pause and quit hooks of every active component.
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();
  // Trigger contact: calls OnTriggerEnter on the active components of `object`.
  void SendTriggerEnter(SceneObject& object, Collider& other);

  // Game time in seconds since the scene began.
  double Time() const { return time_; }
  // The current step: the fixed step inside fixed ticks, the frame's step otherwise.
  float DeltaTime() const { return static_cast<float>(inFixed_ ? kFixedStep : frameDelta_); }
  float FixedDeltaTime() const { return static_cast<float>(kFixedStep); }
  uint64_t FrameCount() const { return frameCount_; }
  uint64_t FixedTickCount() const { return fixedCount_; }

  Random& GetRandom() { return random_; }
  Input& GetInput() { return input_; }
  const Input& GetInput() const { return input_; }
  EventSystem& GetEventSystem() { return *eventSystem_; }

  // The device services; set by the host before the scene is built.
  Services& GetServices() { return services_; }
  const Services& GetServices() const { return services_; }

  void SetPhysics(std::unique_ptr<IPhysicsWorld> physics);
  IPhysicsWorld* GetPhysics() const { return physics_.get(); }

  // Every object, in creation order (destroyed ones stay until the end of their frame).
  const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }
  // Null (the default) for none; the observer must outlive the scene or be unset first.
  void SetStepObserver(IStepObserver* observer) { stepObserver_ = observer; }

  // Counts objects and components alive (for tests and benchmarks).
  size_t ObjectCount() const { return objects_.size(); }
  size_t ComponentCount() const;

  // Bumped when an object is shown or moved to another parent: the only ways a component
  // waiting for its start under an inactive object can become active.
  unsigned HierarchyVersion() const { return hierarchyVersion_; }
  void TouchHierarchy() { ++hierarchyVersion_; }

  // Used by Component; see there.
  int StartRoutine(Component& owner, Routine routine);
  void StopRoutine(int id);
  void StopRoutinesOf(const Component& owner);
  void Invoke(Component& owner, std::function<void()> fn, double delaySeconds);
  void RegisterComponent(Component& component);

 private:
  struct ActiveRoutine {
    int id;
    Component* owner;
    Routine routine;
    double resumeAt;
    uint64_t resumeFrame;
  };
  struct DelayedCall {
    Component* owner;
    double at;
    uint64_t order;
    std::function<void()> fn;
  };

  void RunPendingStarts();
  void RunFixedTick(bool last);
  void RunDueCalls();
  void RunDueRoutines();
  void Schedule(ActiveRoutine& entry);
  void DestroyPending();
  void MarkDestroyed(SceneObject& object, std::vector<SceneObject*>& dying);

  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::unordered_set<const SceneObject*> liveObjects_;  // the same objects, for Contains
  std::vector<Component*> components_;                  // creation order
  // The components that declare a frame or a fixed tick, in creation order.
  std::vector<Component*> updaters_;
  std::vector<Component*> fixedUpdaters_;
  std::vector<Component*> pendingAwake_;
  std::vector<Component*> pendingStart_;
  std::vector<ActiveRoutine> routines_;
  std::vector<DelayedCall> delayedCalls_;
  std::vector<SceneObject*> toDestroy_;
  int buildDepth_ = 0;
  int nextRoutineId_ = 1;
  uint64_t nextCallOrder_ = 0;
  uint64_t nextObjectOrder_ = 0;
  uint64_t nextComponentOrder_ = 0;

  double time_ = 0;
  double accumulator_ = 0;
  double frameDelta_ = 0;
  bool inFixed_ = false;
  uint64_t frameCount_ = 0;
  uint64_t fixedCount_ = 0;
  unsigned hierarchyVersion_ = 1;
  // The pending starts need a look only when a component was added, the hierarchy changed, or
  // one waits on an active object with only its enabled flag (which it may set at any time).
  bool startsChanged_ = false;
  unsigned startsSeenVersion_ = 0;
  bool startsWaitOnEnabled_ = false;
  // The first entries of pendingStart_ that the last pass found waiting.
  size_t startsKnownWaiting_ = 0;

  Random random_;
  Services services_;
  Input input_;
  std::unique_ptr<EventSystem> eventSystem_;
  std::unique_ptr<IPhysicsWorld> physics_;
  IStepObserver* stepObserver_ = nullptr;
};

}  // namespace sh

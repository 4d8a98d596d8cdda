#include "platform/engine/Scene.h"

#include <algorithm>
#include <limits>

#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/EventSystem.h"

namespace sh {

// Frame steps such as 1/60 s do not add up exactly; a wait that ends within this much of
// the current time is due, so it does not slip a whole frame to rounding.
constexpr double kTimeTolerance = 1e-9;

Scene::Scene(uint64_t seed) : random_(seed), eventSystem_(std::make_unique<EventSystem>()) {}

Scene::~Scene() {
  routines_.clear();
  delayedCalls_.clear();
  for (Component* c : components_)
    if (c && !c->destroyed_) {
      c->destroyed_ = true;
      c->OnDestroy();
    }
  components_.clear();
  updaters_.clear();
  fixedUpdaters_.clear();
  objects_.clear();
  liveObjects_.clear();
  physics_.reset();
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  SceneObject& object = *objects_.back();
  object.order_ = nextObjectOrder_++;
  liveObjects_.insert(&object);
  // Attached directly: the new object holds nothing that waits for its start, so the
  // hierarchy's version stays (SetParent would bump it).
  if (parent) {
    object.parent_ = parent;
    parent->children_.push_back(&object);
  }
  return object;
}

SceneObject& Scene::Instantiate(const ObjectTemplate& objectTemplate, SceneObject* parent) {
  BeginBuild();
  SceneObject& root = CreateObject(objectTemplate.name, parent);
  if (objectTemplate.build) objectTemplate.build(root);
  EndBuild();
  return root;
}

void Scene::Destroy(SceneObject& object) {
  if (std::find(toDestroy_.begin(), toDestroy_.end(), &object) == toDestroy_.end())
    toDestroy_.push_back(&object);
}

void Scene::BeginBuild() { ++buildDepth_; }

void Scene::EndBuild() {
  if (buildDepth_ == 0 || --buildDepth_ > 0) return;
  // Creation hooks may add components of their own; those run in the same pass.
  for (size_t i = 0; i < pendingAwake_.size(); ++i) {
    Component* c = pendingAwake_[i];
    if (!c->destroyed_) c->Awake();
  }
  pendingAwake_.clear();
}

SceneObject* Scene::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  for (const auto& object : objects_) {
    if (object->parent_ || object->destroyed_ || object->name_ != rootName) continue;
    if (slash == std::string_view::npos) return object.get();
    if (SceneObject* found = object->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

std::vector<SceneObject*> Scene::Roots() const {
  std::vector<SceneObject*> roots;
  for (const auto& object : objects_)
    if (!object->parent_ && !object->destroyed_) roots.push_back(object.get());
  return roots;
}

bool Scene::Contains(const SceneObject* object) const {
  // Only a pointer found among the live objects is followed.
  return liveObjects_.contains(object) && !object->destroyed_;
}

size_t Scene::ComponentCount() const {
  return static_cast<size_t>(
      std::count_if(components_.begin(), components_.end(), [](const Component* c) { return c != nullptr; }));
}

void Scene::RegisterComponent(Component& component) {
  component.order_ = nextComponentOrder_++;
  components_.push_back(&component);
  if (component.hasUpdate_) updaters_.push_back(&component);
  if (component.hasFixedUpdate_) fixedUpdaters_.push_back(&component);
  pendingStart_.push_back(&component);
  startsChanged_ = true;
  if (buildDepth_ > 0)
    pendingAwake_.push_back(&component);
  else
    component.Awake();
}

void Scene::SetPhysics(std::unique_ptr<IPhysicsWorld> physics) { physics_ = std::move(physics); }

void Scene::RunPendingStarts() {
  if (pendingStart_.empty()) return;
  // Nothing that waits can have become active since the last pass.
  const bool onlyAdded = !startsWaitOnEnabled_ && startsSeenVersion_ == hierarchyVersion_;
  if (onlyAdded && !startsChanged_) return;
  // What a start hook changes (new components, activity) makes the next pass look again.
  startsChanged_ = false;
  startsWaitOnEnabled_ = false;
  startsSeenVersion_ = hierarchyVersion_;
  // When components were only added, those already found waiting still wait: look at the rest.
  // The list is compacted in place: those that still wait move to the front, in their order.
  size_t waiting = onlyAdded ? std::min(startsKnownWaiting_, pendingStart_.size()) : 0;
  // A start hook may create components; they are appended and handled in this pass.
  for (size_t i = waiting; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (c->destroyed_) continue;
    if (!c->IsActiveAndEnabled()) {
      if (c->Owner().ActiveInHierarchy()) startsWaitOnEnabled_ = true;
      pendingStart_[waiting++] = c;
      continue;
    }
    c->started_ = true;
    c->Start();
  }
  pendingStart_.resize(waiting);
  startsKnownWaiting_ = waiting;
}

void Scene::RunFixedTick(bool last) {
  RunPendingStarts();
  if (stepObserver_) stepObserver_->BeforeFixedTick(*this, last);
  inFixed_ = true;
  for (size_t i = 0; i < fixedUpdaters_.size(); ++i) {
    Component* c = fixedUpdaters_[i];
    if (c && c->started_ && c->IsActiveAndEnabled()) c->FixedUpdate();
  }
  if (physics_) physics_->Step(*this, static_cast<float>(kFixedStep));
  inFixed_ = false;
  ++fixedCount_;
  if (stepObserver_) stepObserver_->AfterFixedTick(*this, last);
}

void Scene::Frame(double realDeltaSeconds, const std::function<void()>& render) {
  ++frameCount_;
  const double dt = std::clamp(realDeltaSeconds, 0.0, kMaxCatchUp);
  frameDelta_ = dt;
  time_ += dt;
  accumulator_ += dt;

  RunPendingStarts();
  eventSystem_->Process(*this);

  // The small tolerance keeps a 1/60 s frame rhythm from losing ticks to rounding.
  while (accumulator_ >= kFixedStep - 1e-9) {
    accumulator_ -= kFixedStep;
    RunFixedTick(accumulator_ < kFixedStep - 1e-9);
  }

  RunPendingStarts();
  for (size_t i = 0; i < updaters_.size(); ++i) {
    Component* c = updaters_[i];
    if (c && c->started_ && c->IsActiveAndEnabled()) c->Update();
  }

  RunDueCalls();
  RunDueRoutines();
  if (render) {
    if (stepObserver_) stepObserver_->BeforeRender(*this, std::clamp(accumulator_ / kFixedStep, 0.0, 1.0));
    render();
    if (stepObserver_) stepObserver_->AfterRender(*this);
  }
  DestroyPending();
}

void Scene::SendApplicationPause(bool paused) {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && c->IsActiveAndEnabled()) c->OnApplicationPause(paused);
  }
}

void Scene::SendApplicationQuit() {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && c->IsActiveAndEnabled()) c->OnApplicationQuit();
  }
}

void Scene::SendTriggerEnter(SceneObject& object, Collider& other) {
  if (object.destroyed_) return;
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    if (c->IsActiveAndEnabled()) c->OnTriggerEnter(other);
  }
}

int Scene::StartRoutine(Component& owner, Routine routine) {
  const int id = nextRoutineId_++;
  routine.Step();
  if (routine.Done()) return id;
  ActiveRoutine entry{id, &owner, std::move(routine), 0, 0};
  Schedule(entry);
  routines_.push_back(std::move(entry));
  return id;
}

void Scene::Schedule(ActiveRoutine& entry) {
  switch (entry.routine.PendingWait()) {
    case Routine::WaitKind::Seconds:
      entry.resumeAt = time_ + entry.routine.PendingSeconds();
      entry.resumeFrame = 0;
      break;
    case Routine::WaitKind::NextFrame:
    case Routine::WaitKind::None:
      entry.resumeAt = 0;
      entry.resumeFrame = frameCount_ + 1;
      break;
  }
}

void Scene::StopRoutine(int id) {
  for (auto& r : routines_)
    if (r.id == id) r.owner = nullptr;
}

void Scene::StopRoutinesOf(const Component& owner) {
  for (auto& r : routines_)
    if (r.owner == &owner) r.owner = nullptr;
  for (auto& d : delayedCalls_)
    if (d.owner == &owner) d.owner = nullptr;
}

void Scene::Invoke(Component& owner, std::function<void()> fn, double delaySeconds) {
  delayedCalls_.push_back({&owner, time_ + delaySeconds, nextCallOrder_++, std::move(fn)});
}

void Scene::RunDueCalls() {
  std::vector<DelayedCall> due;
  for (auto& d : delayedCalls_)
    if (d.owner && d.at <= time_ + kTimeTolerance) due.push_back(std::move(d)), d.owner = nullptr;
  std::erase_if(delayedCalls_, [](const DelayedCall& d) { return d.owner == nullptr; });
  std::sort(due.begin(), due.end(), [](const DelayedCall& a, const DelayedCall& b) {
    return a.at != b.at ? a.at < b.at : a.order < b.order;
  });
  for (auto& d : due) {
    // A call stays bound to its component: one destroyed or stopped meanwhile is skipped.
    if (d.owner->destroyed_) continue;
    d.fn();
  }
}

void Scene::RunDueRoutines() {
  // Routines started during this pass wait for their own next step; the vector may grow.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    if (!routines_[i].owner || routines_[i].owner->destroyed_) continue;
    const bool due = routines_[i].resumeFrame ? frameCount_ >= routines_[i].resumeFrame
                                              : time_ >= routines_[i].resumeAt - kTimeTolerance;
    if (!due) continue;
    // Take the routine out while it runs, so a routine started inside it cannot move it.
    Routine running = std::move(routines_[i].routine);
    running.Step();
    if (running.Done() || !routines_[i].owner) {
      routines_[i].owner = nullptr;
      continue;
    }
    routines_[i].routine = std::move(running);
    Schedule(routines_[i]);
  }
  std::erase_if(routines_, [](const ActiveRoutine& r) { return r.owner == nullptr; });
}

void Scene::MarkDestroyed(SceneObject& object, std::vector<SceneObject*>& dying) {
  if (object.destroyed_) return;
  object.destroyed_ = true;
  object.DropActivityCache();
  dying.push_back(&object);
  for (SceneObject* child : object.children_) MarkDestroyed(*child, dying);
}

// A sale destroys an object every few frames in a scene of thousands: the work here follows
// the objects that die. The scene's lists are in creation order, so each is compacted only
// from the first entry that died; what dies is mostly young and sits near their ends.
void Scene::DestroyPending() {
  if (toDestroy_.empty()) return;
  std::vector<SceneObject*> dying;
  // Destruction may destroy more (OnDestroy); repeat until nothing waits.
  while (!toDestroy_.empty()) {
    std::vector<SceneObject*> batch = std::move(toDestroy_);
    toDestroy_.clear();
    dying.clear();
    for (SceneObject* o : batch) MarkDestroyed(*o, dying);
    if (dying.empty()) continue;
    if (stepObserver_) stepObserver_->ObjectsDying(*this);
    // In the order of the objects' creation, as they stand in the scene.
    std::sort(dying.begin(), dying.end(),
              [](const SceneObject* a, const SceneObject* b) { return a->order_ < b->order_; });
    uint64_t firstComponent = std::numeric_limits<uint64_t>::max();
    for (SceneObject* object : dying)
      for (auto& c : object->components_) {
        if (c->destroyed_) continue;
        c->destroyed_ = true;
        firstComponent = std::min(firstComponent, c->order_);
        c->OnDestroy();
      }
    for (SceneObject* object : dying) {
      if (object->parent_ && !object->parent_->destroyed_) std::erase(object->parent_->children_, object);
      liveObjects_.erase(object);
    }
    const auto gone = [](const Component* c) { return c->destroyed_; };
    for (auto* list : {&components_, &updaters_, &fixedUpdaters_}) {
      const auto from =
          std::lower_bound(list->begin(), list->end(), firstComponent,
                           [](const Component* c, uint64_t order) { return c->order_ < order; });
      list->erase(std::remove_if(from, list->end(), gone), list->end());
    }
    // Keep the count of entries known to wait true while the destroyed ones leave.
    size_t kept = 0, keptKnown = 0;
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
      if (pendingStart_[i]->destroyed_) continue;
      if (i < startsKnownWaiting_) ++keptKnown;
      pendingStart_[kept++] = pendingStart_[i];
    }
    pendingStart_.resize(kept);
    startsKnownWaiting_ = keptKnown;
    // The routines and calls of a destroyed component end with it, also those it started
    // from its own OnDestroy.
    std::erase_if(routines_, [](const ActiveRoutine& r) { return !r.owner || r.owner->destroyed_; });
    std::erase_if(delayedCalls_, [](const DelayedCall& d) { return !d.owner || d.owner->destroyed_; });
    const auto from = std::lower_bound(
        objects_.begin(), objects_.end(), dying.front()->order_,
        [](const std::unique_ptr<SceneObject>& o, uint64_t order) { return o->order_ < order; });
    objects_.erase(std::remove_if(from, objects_.end(), [](const auto& o) { return o->destroyed_; }),
                   objects_.end());
  }
}

}  // namespace sh

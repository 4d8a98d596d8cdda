/*
 * Passes routines and delayed calls to the owner's scene, which ties them to this component.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Scene.h"

namespace sh {

// owner_ is still null in a component's constructor, so nothing that reaches the scene may be
// called there.
Scene& Component::GetScene() const { return owner_->GetScene(); }

bool Component::IsActiveAndEnabled() const {
  return enabled && !destroyed_ && owner_->ActiveInHierarchy();
}

int Component::StartRoutine(Routine routine) { return GetScene().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(int id) { GetScene().StopRoutine(id); }
void Component::StopAllRoutines() { GetScene().StopRoutinesOf(*this); }
void Component::Invoke(std::function<void()> fn, double delaySeconds) {
  GetScene().Invoke(*this, std::move(fn), delaySeconds);
}

}  // namespace sh

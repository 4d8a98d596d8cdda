#include "printing/BoxController.h"

#include <algorithm>

#include "core/GameManager.h"
#include "platform/engine/Scene.h"
#include "platform/physics/Colliders.h"
#include "printing/CompletedObjectController.h"
#include "shell/SaleLabels.h"

namespace sh {
namespace {

// The crate's walls stand this high above its floor.
constexpr float kRimHeight = 1.9f;

}  // namespace

void BoxController::OnTriggerEnter(Collider& other) {
  SceneObject& obj = other.Owner();
  if (!obj.GetComponent<CompletedObjectController>()) return;
  std::erase_if(lying_, [&](const FinishedObjectRef& ref) { return !ref.Get(GetScene()); });
  if (!Holds(obj)) lying_.emplace_back(obj);
  StartRoutine(WaitAndDestroy(FinishedObjectRef(obj), GameManager::Instance->GetSpeedSaleTime()));
}

bool BoxController::Holds(const SceneObject& object) const {
  return std::any_of(lying_.begin(), lying_.end(), [&](const FinishedObjectRef& ref) {
    const CompletedObjectController* c = ref.Get(GetScene());
    return c && &c->Owner() == &object;
  });
}

int BoxController::PiledObjects() const {
  int piled = 0;
  for (const FinishedObjectRef& ref : lying_)
    if (const CompletedObjectController* c = ref.Get(GetScene()))
      if (const RigidBody* body = c->Owner().GetComponent<RigidBody>(); body && body->collidesWithBodies)
        ++piled;
  return piled;
}

Routine BoxController::WaitAndDestroy(FinishedObjectRef obj, float seconds) {
  Scene& scene = GetScene();
  if (CompletedObjectController* landed = obj.Get(scene)) landed->ResetPrinter();
  // A sale time used up by upgrades still leaves the object one frame in the box.
  if (seconds > 0.0f)
    co_await WaitSeconds{seconds};
  else
    co_await NextFrame{};
  // A second contact of the same object started a second sale; whichever ends later finds
  // the object sold or gone and does nothing.
  CompletedObjectController* completed = obj.Get(scene);
  if (!completed || completed->Sold()) co_return;
  completed->OnObjectFinished();
  // The money rises from the crate's rim.
  if (completed->Sold())
    if (SaleLabels* labels = scene.FindObjectOfType<SaleLabels>())
      labels->OnSale(completed->SoldFor(), Owner().WorldPosition() + Vec3(0.0f, kRimHeight, 0.0f));
  scene.Destroy(completed->Owner());
}

}  // namespace sh

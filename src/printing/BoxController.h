#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "printing/CompletedObjectController.h"

namespace sh {

// On the collection box, beside its trigger volume: a finished object that lands lets its
// printer go on, lies in the box for the sale time and is then sold.
class BoxController : public Component {
 public:
  // A crate piles up this many objects; the ones that come while it holds as many sink among
  // them (they pass through other bodies), so a pile never rises over the walls.
  static constexpr int kPiledObjects = 2;

  void OnTriggerEnter(Collider& other) override;
  // Objects lying in the crate that other bodies rest on.
  int PiledObjects() const;
  // Whether `object` has landed in this crate and is not sold yet.
  bool Holds(const SceneObject& object) const;

 private:
  Routine WaitAndDestroy(FinishedObjectRef obj, float seconds);
  std::vector<FinishedObjectRef> lying_;
};

}  // namespace sh

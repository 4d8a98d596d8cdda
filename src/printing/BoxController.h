#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "printing/CompletedObjectController.h"

namespace sh {

// On the collection box, beside its trigger volume: a finished object that lands lets its
// printer go on, lies in the box for the sale time and is then sold.
class BoxController : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;

 private:
  Routine WaitAndDestroy(FinishedObjectRef obj, float seconds);
};

}  // namespace sh

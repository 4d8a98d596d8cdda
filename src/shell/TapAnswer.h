#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/ListenerEvent.h"
#include "platform/ui/PointerEvents.h"

namespace sh {

// Makes a piece of the HUD that is no button answer a tap, e.g. the level bar telling the
// time to its next level-up. Its object needs an image that catches touches.
class TapAnswer : public Component, public IPointerClickHandler {
 public:
  ListenerEvent OnTap;

  void OnPointerClick(PointerEventData&) override { OnTap.Invoke(); }
};

}  // namespace sh

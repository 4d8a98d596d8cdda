#pragma once
#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/ListenerEvent.h"
#include "platform/engine/Math.h"
#include "platform/ui/PointerEvents.h"

namespace sh {

// Makes a piece of the HUD that is no button answer a tap, e.g. the level bar telling the
// time to its next level-up. Its object needs an image that catches touches.
class TapAnswer : public Component, public IPointerClickHandler {
 public:
  ListenerEvent OnTap;
  // For answers that depend on where the finger was (screen pixels); optional.
  std::function<void(Vec2)> OnTapAt;

  void OnPointerClick(PointerEventData& data) override {
    if (OnTapAt) OnTapAt(data.position);
    OnTap.Invoke();
  }
};

}  // namespace sh

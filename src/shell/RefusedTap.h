#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/ListenerEvent.h"
#include "platform/ui/PointerEvents.h"

namespace sh {

// Beside a Button on the same object: a tap the disabled button ignores still gets an
// answer, so the player learns why nothing happened.
class RefusedTap : public Component, public IPointerDownHandler, public IPointerClickHandler {
 public:
  // Fired for a tap that the button on this object did not take.
  ListenerEvent OnRefused;

  void Start() override;
  void OnPointerDown(PointerEventData& data) override;
  void OnPointerClick(PointerEventData& data) override;

 private:
  // The button's clicks so far; a tap during which it rose was taken.
  int taken_ = 0;
  int takenAtPress_ = 0;
};

}  // namespace sh

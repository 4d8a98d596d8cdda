#include "platform/ui/Widgets.h"

#include "platform/engine/SceneObject.h"

namespace sh {

Color Button::StateTint() const {
  if (!interactable) return Color(0.55f, 0.55f, 0.58f, 0.85f);
  if (pressed_) return Color(0.82f, 0.82f, 0.82f, 1.0f);
  return Color(1.0f);
}

void Button::OnPointerClick(PointerEventData&) {
  if (interactable) onClick.Invoke();
}

void Button::OnPointerDown(PointerEventData&) {
  pressed_ = interactable;
  if (!pressed_) return;
  Transform& transform = Owner().transform;
  restScale_ = transform.localScale;
  pressedScale_ = restScale_ * kPressedScale;
  transform.localScale = pressedScale_;
}

void Button::OnPointerUp(PointerEventData&) {
  if (!pressed_) return;
  pressed_ = false;
  // Something else (a pulse) may have taken over the scale meanwhile; then it keeps it.
  Transform& transform = Owner().transform;
  if (transform.localScale == pressedScale_) transform.localScale = restScale_;
}

}  // namespace sh

#include "platform/ui/Widgets.h"

namespace sh {

Color Button::StateTint() const {
  if (!interactable) return Color(0.55f, 0.55f, 0.58f, 0.85f);
  if (pressed_) return Color(0.82f, 0.82f, 0.82f, 1.0f);
  return Color(1.0f);
}

void Button::OnPointerClick(PointerEventData&) {
  if (interactable) onClick.Invoke();
}

void Button::OnPointerDown(PointerEventData&) { pressed_ = interactable; }
void Button::OnPointerUp(PointerEventData&) { pressed_ = false; }

}  // namespace sh

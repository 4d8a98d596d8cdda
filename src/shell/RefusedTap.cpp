#include "shell/RefusedTap.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/Widgets.h"

namespace sh {

void RefusedTap::Start() {
  if (Button* button = Owner().GetComponent<Button>()) button->onClick.AddListener([this] { ++taken_; });
}

void RefusedTap::OnPointerDown(PointerEventData&) { takenAtPress_ = taken_; }

void RefusedTap::OnPointerClick(PointerEventData&) {
  // The button may have bought something and turned itself off within this very tap.
  const Button* button = Owner().GetComponent<Button>();
  if (button && !button->interactable && taken_ == takenAtPress_) OnRefused.Invoke();
}

}  // namespace sh

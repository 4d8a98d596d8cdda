/*
 * Shows one line of text for kSeconds. Show places the toast, sets the line and restarts the
 * countdown in left_, which Update runs down before hiding the bubble. Say finds the scene's toast
 * for callers that hold no pointer to it.
 */
#include "shell/Toast.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "shell/WindowsManager.h"

namespace sh {

void Toast::Show(const std::string& text) {
  // The place is chosen once per line; a window opening later does not move it.
  const bool overWindow = WindowsManager::Instance && WindowsManager::Instance->IsAnyWindowOpen();
  if (auto* rect = Owner().GetComponent<RectTransform>()) {
    const Vec2 anchor = overWindow ? WindowAnchor : HudAnchor;
    rect->anchorMin = rect->anchorMax = rect->pivot = anchor;
    const Vec2 offset = overWindow ? WindowOffset : HudOffset;
    Owner().transform.localPosition = Vec3(offset, 0.0f);
  }
  if (Line) Line->text = text;
  if (Bubble) Bubble->SetActive(true);
  left_ = kSeconds;
}

void Toast::Say(const Scene& scene, const std::string& text) {
  if (Toast* toast = scene.FindObjectOfType<Toast>()) toast->Show(text);
}

std::string Toast::Shown() const {
  // Hiding leaves the old text in Line, so the bubble's state decides.
  return Bubble && Bubble->ActiveSelf() && Line ? Line->text : std::string();
}

void Toast::Update() {
  if (left_ <= 0.0f) return;
  left_ -= GetScene().DeltaTime();
  if (left_ <= 0.0f && Bubble) Bubble->SetActive(false);
}

std::string ShortDuration(double seconds) {
  // Beyond any wait the game has; keeps the conversion to an integer defined.
  const double clamped = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, 1e9);
  // Rounding comes before the split: 59.5 becomes 60 and reads "1m 0s".
  const long long total = static_cast<long long>(std::ceil(clamped));
  const long long hours = total / 3600, minutes = total / 60 % 60, secs = total % 60;
  if (hours > 0) return fmt::format("{}h {}m", hours, minutes);
  if (minutes > 0) return fmt::format("{}m {}s", minutes, secs);
  return fmt::format("{}s", secs);
}

}  // namespace sh

/*
 * Taps add to one shared factor, and each fixed tick drains it, lifts it to the held floor, then
 * redraws the gauge.
 */
#include "printing/SpeedBoosterButtonManager.h"

#include <algorithm>

#include "platform/engine/Scene.h"
#include "platform/ui/Widgets.h"

namespace sh {

SpeedBoosterButtonManager* SpeedBoosterButtonManager::Instance = nullptr;

void SpeedBoosterButtonManager::Awake() { Instance = this; }

void SpeedBoosterButtonManager::OnDestroy() {
  // A later scene (a relaunch, the next test) must never reach a freed booster.
  if (Instance == this) Instance = nullptr;
}

void SpeedBoosterButtonManager::Start() {
  currentSpeed = 1.0f;
  if (speedButton) speedButton->onClick.AddListener([this] { AddSpeed(); });
}

void SpeedBoosterButtonManager::AddSpeed() {
  // The limit is tested before adding, so a tap at 2.9 still lands on 3.2.
  if (currentSpeed < kMaxTapSpeed) currentSpeed += addSpeedFactor;
}

void SpeedBoosterButtonManager::FixedUpdate() {
  if (currentSpeed > 1.0f) currentSpeed -= GetScene().FixedDeltaTime();
  if (currentSpeed < heldFactor) currentSpeed = heldFactor;
  // Factor 1 reads empty, 2 half, 3 full; the clamp absorbs values outside that span.
  if (speedImage) speedImage->fillAmount = std::clamp((currentSpeed - 1.0f) * 0.5f, 0.0f, 1.0f);
}

}  // namespace sh

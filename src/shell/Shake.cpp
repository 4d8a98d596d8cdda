/*
 * Moves an object along a fading sine while a shake runs, then puts it back at rest_.
 */
#include "shell/Shake.h"

#include <cmath>
#include <numbers>

#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "shell/SettingsManager.h"

namespace sh {

void Shake::Play() {
  if (SettingsManager::ReducesMotion()) return;
  // During a shake the position already includes an offset; saving it again would shift the
  // resting place.
  if (!playing_) rest_ = Owner().transform.localPosition;
  playing_ = true;
  elapsed_ = 0.0f;
}

void Shake::Update() {
  if (!playing_) return;
  elapsed_ += GetScene().DeltaTime();
  if (elapsed_ >= kSeconds) {
    Stop();
    return;
  }
  // Halfway, at 0.175 s, the swing is half of amplitude.
  const float fade = 1.0f - elapsed_ / kSeconds;
  const float offset =
      amplitude * fade * std::sin(2.0f * std::numbers::pi_v<float> * cyclesPerSecond * elapsed_);
  Owner().transform.localPosition = rest_ + Vec3(offset, 0.0f, 0.0f);
}

void Shake::Stop() {
  playing_ = false;
  Owner().transform.localPosition = rest_;
}

}  // namespace sh

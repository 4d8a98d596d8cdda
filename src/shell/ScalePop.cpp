#include "shell/ScalePop.h"

#include <cmath>
#include <numbers>

#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "shell/SettingsManager.h"

namespace sh {

void ScalePop::Play() {
  if (SettingsManager::ReducesMotion()) return;
  if (!playing_) rest_ = Owner().transform.localScale;
  playing_ = true;
  elapsed_ = 0.0f;
}

void ScalePop::Update() {
  if (!playing_) return;
  elapsed_ += GetScene().DeltaTime();
  if (elapsed_ >= seconds) {
    playing_ = false;
    Owner().transform.localScale = rest_;
    return;
  }
  // Half a sine: up fast, down with it, no overshoot below the rest size.
  const float swell = peak * std::sin(std::numbers::pi_v<float> * elapsed_ / seconds);
  Owner().transform.localScale = rest_ * (1.0f + swell);
}

}  // namespace sh

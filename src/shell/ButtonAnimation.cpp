/*
 * Scales a button from a normalised pulse time advanced in fixed ticks, trading the swelling for a
 * still cue when motion is reduced.
 */
#include "shell/ButtonAnimation.h"

#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "shell/SettingsManager.h"

namespace sh {

void ButtonAnimation::SetCanPlay(bool value) {
  canPlay = value;
  t = 0.0f;
  if (!value) Owner().transform.localScale = Vec3(1.0f);
  if (!value && StillCue) StillCue->SetActive(false);
}

void ButtonAnimation::FixedUpdate() {
  const bool still = SettingsManager::ReducesMotion();
  if (StillCue && StillCue->ActiveSelf() != (canPlay && still)) StillCue->SetActive(canPlay && still);
  if (!canPlay) return;
  if (t < 1.0f) {
    // The setting is read every tick, so a change takes hold mid-pulse while t runs on.
    Owner().transform.localScale = Vec3(1.0f) * (still ? 1.0f : PulseCurve.Evaluate(t));
    t += GetScene().FixedDeltaTime() / kPulseSeconds;
  } else {
    // One tick between pulses only rewinds.
    t = 0.0f;
  }
}

}  // namespace sh

#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Curve.h"

namespace sh {

class SceneObject;

// Makes a button pulse to draw the eye to something waiting behind it. One pulse runs
// through PulseCurve in 1.5 s of game time; pulses repeat until SetCanPlay(false).
class ButtonAnimation : public Component {
 public:
  static constexpr float kPulseSeconds = 1.5f;

  // Scale factor by the pulse's normalised time, read on [0, 1). The builder sets it from
  // the assets' "ButtonPulse" curve; the default keeps the button at its size.
  Curve PulseCurve = Curve::Constant(1.0f);
  bool canPlay = false;
  float t = 0.0f;
  // Shown instead of the swelling while the player asks for less motion: the pulse keeps its
  // time, the button keeps its size, and this mark says that something waits. Optional.
  SceneObject* StillCue = nullptr;

  // Restarts the pulse (or stops it and puts the button back to its size at once).
  void SetCanPlay(bool value);
  bool GetCanPlay() const { return canPlay; }

  void FixedUpdate() override;
};

}  // namespace sh

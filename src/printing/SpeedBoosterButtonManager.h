#pragma once
#include "platform/engine/Component.h"

namespace sh {

class Button;
class Image;

// The boost button: every tap raises the factor that all printers multiply their speed by,
// and the factor sinks back by one unit per second of game time.
class SpeedBoosterButtonManager : public Component {
 public:
  static constexpr float kMaxTapSpeed = 3.0f;

  static SpeedBoosterButtonManager* Instance;

  Button* speedButton = nullptr;
  Image* speedImage = nullptr;  // the gauge; its fill shows how far the factor stands above 1
  float currentSpeed = 1.0f;
  float addSpeedFactor = 0.3f;
  // A factor the booster does not sink below while a turbo bought in the gem shop runs; 0
  // while none does, as in a game that never bought one.
  float heldFactor = 0.0f;

  float GetCurrentSpeed() const { return currentSpeed; }
  // The factor every printer should use this tick; 1 when the scene has no booster.
  static float CurrentFactor() { return Instance ? Instance->currentSpeed : 1.0f; }

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void AddSpeed();
};

}  // namespace sh

#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace sh {

// Shakes its object sideways for a moment, the way a phone says "no": a quick sine that
// dies away, then the object is back exactly where it stood. Presentation only.
class Shake : public Component {
 public:
  static constexpr float kSeconds = 0.35f;
  float amplitude = 14.0f;  // canvas units
  float cyclesPerSecond = 18.0f;

  // Starts again from the beginning if a shake is already running.
  void Play();
  bool IsPlaying() const { return playing_; }
  void Update() override;

 private:
  void Stop();
  bool playing_ = false;
  float elapsed_ = 0.0f;
  Vec3 rest_{0.0f};
};

}  // namespace sh

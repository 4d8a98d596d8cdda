#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace sh {

// A short scale pop that says "that worked": the object swells by `peak` and settles back to
// the size it had, in `seconds`. Presentation only; game logic never waits for it.
class ScalePop : public Component {
 public:
  float peak = 0.14f;
  float seconds = 0.28f;

  // Starts again from the beginning if a pop is already running.
  void Play();
  bool IsPlaying() const { return playing_; }
  void Update() override;

 private:
  bool playing_ = false;
  float elapsed_ = 0.0f;
  Vec3 rest_{1.0f};
};

}  // namespace sh

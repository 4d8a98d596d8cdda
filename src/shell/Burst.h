#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace sh {

class SceneObject;

// A short burst of sparks from the middle of its object: round dots that fly outward,
// shrink and fade, then are gone. Presentation only; nothing in the game waits for it.
class Burst : public Component {
 public:
  Color color{1.0f};
  int sparks = 12;
  float seconds = 0.55f;
  float reach = 150.0f;  // canvas units the sparks travel
  float sparkSize = 22.0f;

  // Starts a burst; one still under way is replaced.
  void Play();
  bool IsPlaying() const { return !sparks_.empty(); }
  void Update() override;
  void OnDestroy() override;

 private:
  struct Spark {
    SceneObject* object;
    Vec2 direction;
  };
  void Clear();
  std::vector<Spark> sparks_;
  float elapsed_ = 0.0f;
  uint32_t jitter_ = 0x2545F491u;
};

}  // namespace sh

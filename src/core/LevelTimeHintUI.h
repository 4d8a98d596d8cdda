#pragma once
#include "platform/engine/Component.h"

namespace sh {

class Text;

// The level bar's answer to a tap: for a moment its text gives the time left to the next
// level-up ("Next level in 1m 20s"), counting down, then the level comes back.
class LevelTimeHintUI : public Component {
 public:
  static constexpr float kSeconds = 2.5f;

  Text* LevelText = nullptr;  // "Level 3", hidden meanwhile
  Text* TimeText = nullptr;

  void Show();
  bool IsShown() const { return left_ > 0.0f; }
  void Update() override;

 private:
  void Refresh();
  float left_ = 0.0f;
};

}  // namespace sh

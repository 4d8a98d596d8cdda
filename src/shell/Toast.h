#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace sh {

class SceneObject;
class Text;

// A short line over the HUD that answers a tap which has nothing else to show ("Next reward
// in 5h 12m"), gone again after a moment. One line at a time: a new one replaces the old.
class Toast : public Component {
 public:
  static constexpr float kSeconds = 2.5f;

  SceneObject* Bubble = nullptr;  // shown while a line is up
  Text* Line = nullptr;

  void Show(const std::string& text);
  // The line on screen, or empty.
  std::string Shown() const;
  void Update() override;

 private:
  float left_ = 0.0f;
};

// How long until something happens, the way the HUD says it: "5h 12m", "3m 20s", "45s".
// Rounded up to the second, so a wait never reads as over before it is.
std::string ShortDuration(double seconds);

}  // namespace sh

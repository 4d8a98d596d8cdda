#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace sh {

class Scene;
class SceneObject;
class Text;

// A short line over the HUD that answers a tap which has nothing else to show ("Next reward
// in 5h 12m"), gone again after a moment. One line at a time: a new one replaces the old.
// Above the action bar over the workshop; at the top of the screen while a window is shown,
// where it covers no control of the window.
class Toast : public Component {
 public:
  static constexpr float kSeconds = 2.5f;

  SceneObject* Bubble = nullptr;  // shown while a line is up
  Text* Line = nullptr;
  // Where the toast's object stands: anchor and offset over the workshop and over a window.
  Vec2 HudAnchor{0.5f, 1.0f};
  Vec2 HudOffset{0.0f};
  Vec2 WindowAnchor{0.5f, 0.0f};
  Vec2 WindowOffset{0.0f};

  void Show(const std::string& text);
  // Shows `text` on the scene's toast, if it has one.
  static void Say(const Scene& scene, const std::string& text);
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

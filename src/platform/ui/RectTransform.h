#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace sh {

// Places a UI object in its parent's rectangle. Canvas units, origin top-left, y down.
// The object's pivot sits at the anchor reference point plus transform.localPosition (x, y);
// transform.localScale (x, y) scales it and its children about the pivot.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 sizeDelta{100.0f};

  // Fills the parent's rectangle with `inset` units of margin on every side.
  void Stretch(float inset = 0.0f) {
    anchorMin = Vec2(0.0f);
    anchorMax = Vec2(1.0f);
    sizeDelta = Vec2(-2.0f * inset);
  }
};

// The root of the UI: a 1080 x 1920 reference canvas scaled uniformly to fit the screen,
// then widened or heightened so it fills the screen.
class Canvas : public Component {
 public:
  static constexpr float kReferenceWidth = 1080.0f;
  static constexpr float kReferenceHeight = 1920.0f;

  // The player's text size: every text under the canvas is drawn this much larger, as far as
  // its rectangle has room (a text that would not fit is drawn smaller, at any size).
  float textScale = 1.0f;
};

}  // namespace sh

#pragma once
#include "platform/engine/Math.h"

namespace sh {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  Vec2 position{0};       // screen pixels, origin top-left, y down
  Vec2 deltaPosition{0};  // movement since the last frame, in pixels
  TouchPhase phase = TouchPhase::Began;
};

// Touch state of the current frame, filled by the host before each frame.
// The mouse is one finger.
struct Input {
  int touchCount = 0;
  Touch touches[1];
  Vec2 screenSize{1080, 1920};
  // Screen pixels per point: a CSS pixel in a browser, a window unit on the desktop (2 on a
  // high-density screen). Touch areas are measured in points, the way a fingertip is, and so
  // is the camera drag.
  float pixelsPerPoint = 1.0f;
  // The back key (Esc on desktop, the back button on Android) went down this frame.
  bool backPressed = false;

  const Touch& GetTouch(int) const { return touches[0]; }
};

}  // namespace sh

#pragma once
// UI layout, hit testing and pointer-event delivery.
//
// Delivery order of one gesture: down (to the handler under the finger), then begin-drag
// and drag once the finger has moved kDragThreshold pixels (to the nearest drag handler
// above the pressed object), and on release: up; if dragging, drop (to the object under
// the finger or its nearest parent that handles drops) and then end-drag (to the dragged
// object); otherwise click, when the finger is released over the same click handler, or still
// within the touch area it pressed (a pressed button shrinks away from a finger at its edge).
// Images with raycastTarget false are ignored when finding the object under the finger.
//
// Touch areas: a control (a touch target with a click, press or drag handler of its own) takes
// touches in its rectangle grown about its middle to at least kMinTouchPoints each way, so a
// small picture still has a fingertip of room. Its own rectangle always wins; where grown areas
// meet, the control nearest the finger takes the touch; a grown area never reaches through
// something drawn above it, and wins over a surface below it that has no handler (a window's
// card, the shade).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/ListenerEvent.h"
#include "platform/engine/Math.h"
#include "platform/ui/Picture.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Widgets.h"

namespace sh {

class Scene;
class SceneObject;

struct ScreenRect {
  Vec2 min{0};  // pixels, top-left
  Vec2 max{0};
  Vec2 Center() const { return (min + max) * 0.5f; }
  Vec2 Size() const { return max - min; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// One thing to draw, in drawing order, positions in screen pixels.
struct UiDrawItem {
  enum class Kind { Image, Text } kind = Kind::Image;
  const SceneObject* object = nullptr;
  ScreenRect rect;
  Color color{1.0f};
  // Image
  PicturePtr picture;
  float fillAmount = 1.0f;
  FillMethod fillMethod = FillMethod::Horizontal;
  float cornerRadius = 0.0f;  // pixels
  bool preserveAspect = false;
  bool touchTarget = false;
  // Text
  std::string text;
  float fontSize = 0.0f;  // pixels
  TextAlign align = TextAlign::Center;
  bool bold = false;
};

namespace ui {

// Pixels per canvas unit for this screen.
float CanvasScale(Vec2 screenSize);
Vec2 CanvasSize(Vec2 screenSize);
// The rectangle of a UI object on screen (its RectTransform under a Canvas); false if it has none.
bool GetScreenRect(const SceneObject& object, Vec2 screenSize, ScreenRect& out);
// The screen position of the object's pivot.
Vec2 GetScreenPosition(const SceneObject& object, Vec2 screenSize);
// Moves the object so its pivot lies at this screen position.
void SetScreenPosition(SceneObject& object, Vec2 screenPosition, Vec2 screenSize);
// Reparents a UI object and keeps its place on screen.
void SetParentKeepScreenPosition(SceneObject& object, SceneObject* parent, Vec2 screenSize);
// Everything the UI draws this frame, back to front.
std::vector<UiDrawItem> CollectDrawList(const Scene& scene);
// The touch target a finger at the point reaches (see Touch areas above), or null.
SceneObject* Raycast(const Scene& scene, Vec2 screenPosition);

// A fingertip, in points: the least width and height of a control's touch area.
inline constexpr float kMinTouchPoints = 44.0f;
// The same in screen pixels for this input's screen.
float MinTouchPixels(const Input& input);
// The area that takes a control's touches: `rect` grown about its middle to at least
// `minSide` pixels each way.
ScreenRect TouchArea(const ScreenRect& rect, float minSide);
// True when a handler of a finger (click, press, begin-drag or drag) sits on this object.
bool HandlesFinger(const SceneObject& object);

}  // namespace ui

// A tap that no click handler took: a finger down and up without moving off the spot.
struct UnansweredTap {
  Vec2 position{0};               // screen pixels
  SceneObject* target = nullptr;  // the touch target under the finger; null over the 3D view
  uint64_t frame = 0;             // the scene frame of the release
};

class EventSystem {
 public:
  static constexpr float kDragThreshold = 10.0f;  // pixels

  // Delivers the pointer events of this frame's input.
  void Process(Scene& scene);
  bool IsDragging() const { return gesture_.dragging; }
  // True while a finger that began on a touch target is down: the 3D view should not pan.
  bool IsPointerOverUi() const { return active_ && pressedTarget_ != nullptr; }

  // Fired at the release of a tap that no click handler took; LastUnansweredTap() says where.
  // Whatever answers such taps listens here, so the engine stays unaware of what the game
  // says back.
  ListenerEvent OnUnansweredTap;
  const UnansweredTap& LastUnansweredTap() const { return unanswered_; }

 private:
  PointerEventData gesture_;
  SceneObject* pressedTarget_ = nullptr;
  SceneObject* clickHandler_ = nullptr;
  SceneObject* downHandler_ = nullptr;
  ScreenRect pressArea_;  // the click handler's touch area when the finger went down
  bool movedOff_ = false;  // the finger went kDragThreshold from where it pressed
  bool active_ = false;
  UnansweredTap unanswered_;
};

}  // namespace sh

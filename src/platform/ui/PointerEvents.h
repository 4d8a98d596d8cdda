#pragma once
#include "platform/engine/Math.h"

namespace sh {

class SceneObject;

// What a pointer handler learns about the finger.
struct PointerEventData {
  Vec2 position{0};  // screen pixels
  Vec2 delta{0};     // movement since the previous event, pixels
  Vec2 pressPosition{0};
  SceneObject* pointerPress = nullptr;          // the object under the finger when the gesture began
  SceneObject* pointerDrag = nullptr;           // the object receiving the drag, if any
  SceneObject* pointerCurrentRaycast = nullptr; // the object under the finger now (touch targets only)
  bool dragging = false;
};

struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& data) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& data) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& data) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& data) = 0;
};
struct IDropHandler {
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData& data) = 0;
};

}  // namespace sh

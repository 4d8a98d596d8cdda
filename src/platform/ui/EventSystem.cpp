/*
 * Lays out UI objects on a scaled canvas, flattens them into a back-to-front draw list, and turns
 * the first touch into press, drag, drop and click calls. Drawing and hit testing share that list,
 * so a finger meets the same rectangles that are drawn. Process runs the gesture as a state
 * machine: Began picks the handlers, later phases use those remembered objects, and Ended or
 * Canceled clears them. Because handlers can destroy objects, remembered pointers are checked
 * against the scene at the start of each call and again before some later sends.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Scene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextMetrics.h"

namespace sh {
namespace {

// A UI object's placement: canvas point = origin + scale * local point.
struct Frame {
  // Where the object's pivot lands on the canvas; for the canvas itself, its (0, 0) corner.
  Vec2 origin{0};
  Vec2 scale{1};
  Vec2 rectMin{0};  // in the object's own units, relative to its pivot
  Vec2 rectMax{0};
};

// Works up the parents recursively, then places the object inside its parent's rectangle. It
// returns false, leaving `out` untouched, when the object has no RectTransform. A parent without
// one counts as the whole canvas at scale 1, so its own position and scale are ignored.
bool ComputeFrame(const SceneObject& object, Vec2 canvasSize, Frame& out) {
  const auto* rect = object.GetComponent<RectTransform>();
  if (!rect) return false;
  Frame parent;
  const SceneObject* p = object.Parent();
  if (p && p->GetComponent<RectTransform>()) {
    if (!ComputeFrame(*p, canvasSize, parent)) return false;
  } else {
    // The canvas itself, or a UI object at the top: the whole canvas.
    parent.origin = Vec2(0);
    parent.scale = Vec2(1);
    parent.rectMin = Vec2(0);
    parent.rectMax = canvasSize;
    if (object.GetComponent<Canvas>()) {
      out = parent;
      return true;
    }
  }
  const Vec2 parentSize = parent.rectMax - parent.rectMin;
  const Vec2 anchorLo = parent.rectMin + rect->anchorMin * parentSize;
  const Vec2 anchorHi = parent.rectMin + rect->anchorMax * parentSize;
  // Anchors are fractions of the parent and sizeDelta is added to the span between them. In a
  // parent 400 wide, anchors 0 and 1 with sizeDelta -40 give a width of 360; both anchors at 0.5
  // with sizeDelta 200 give 200, and a pivot of 0.5 then puts rectMin at -100 and rectMax at 100.
  const Vec2 size = (anchorHi - anchorLo) + rect->sizeDelta;
  const Vec2 reference = anchorLo + (anchorHi - anchorLo) * rect->pivot;
  const Vec2 pivotInParent = reference + Vec2(object.transform.localPosition);
  const Vec2 scale = Vec2(object.transform.localScale);
  out.origin = parent.origin + parent.scale * pivotInParent;
  out.scale = parent.scale * scale;
  out.rectMin = -rect->pivot * size;
  out.rectMax = (Vec2(1.0f) - rect->pivot) * size;
  return true;
}

// Climbs from the object through its parents to the first one with an active component of this
// kind, so a touch on a label can be answered by the button around it.
template <class Handler>
SceneObject* FindHandler(SceneObject* object) {
  for (SceneObject* o = object; o; o = o->Parent())
    for (const auto& c : o->Components())
      if (dynamic_cast<Handler*>(c.get()) && c->IsActiveAndEnabled()) return o;
  return nullptr;
}

template <class Handler, class Call>
void Send(SceneObject* object, Call&& call) {
  if (!object) return;
  // Copy the list: a handler may add components or destroy the object.
  std::vector<Component*> targets;
  for (const auto& c : object->Components()) targets.push_back(c.get());
  // Activity is tested just before each call, so a component switched off by an earlier handler is
  // skipped.
  for (Component* c : targets)
    if (auto* h = dynamic_cast<Handler*>(c); h && c->IsActiveAndEnabled()) call(*h);
}

// Appends the object's image, then its text, then its children, so later items lie on top; Raycast
// relies on this order. An inactive or destroyed object hides its whole subtree, while one without
// a RectTransform draws nothing itself but still has its children visited.
void Collect(const SceneObject& object, Vec2 canvasSize, float px, float textScale, std::vector<UiDrawItem>& out) {
  if (!object.ActiveSelf() || object.IsDestroyed()) return;
  Frame f;
  if (ComputeFrame(object, canvasSize, f)) {
    ScreenRect r;
    const Vec2 a = (f.origin + f.scale * f.rectMin) * px;
    const Vec2 b = (f.origin + f.scale * f.rectMax) * px;
    // A negative scale swaps the corners, so they are sorted again to keep min below max.
    r.min = glm::min(a, b);
    r.max = glm::max(a, b);
    // Corner radius and font size take one number, so the smaller axis is used: scale (2, 1) at 3
    // pixels per unit gives 3, not 6.
    const float scale = std::min(std::abs(f.scale.x), std::abs(f.scale.y)) * px;
    if (const auto* image = object.GetComponent<Image>(); image && image->enabled) {
      UiDrawItem item;
      item.kind = UiDrawItem::Kind::Image;
      item.object = &object;
      item.rect = r;
      item.color = image->color;
      if (const auto* button = object.GetComponent<Button>()) item.color *= button->StateTint();
      item.picture = image->picture;
      item.fillAmount = std::clamp(image->fillAmount, 0.0f, 1.0f);
      item.fillMethod = image->fillMethod;
      item.cornerRadius = image->cornerRadius * scale;
      item.preserveAspect = image->preserveAspect;
      item.touchTarget = image->raycastTarget;
      out.push_back(std::move(item));
    }
    if (const auto* text = object.GetComponent<Text>(); text && text->enabled && !text->text.empty()) {
      UiDrawItem item;
      item.kind = UiDrawItem::Kind::Text;
      item.object = &object;
      item.rect = r;
      item.color = text->color;
      item.text = text->text;
      item.fontSize = text::FittedSize(text->text, text->fontSize * textScale * scale, text->bold, r.Size());
      item.align = text->align;
      item.bold = text->bold;
      item.touchTarget = text->raycastTarget;
      out.push_back(std::move(item));
    }
  }
  for (const SceneObject* child : object.Children()) Collect(*child, canvasSize, px, textScale, out);
}

}  // namespace

namespace ui {

// The smaller ratio keeps the whole reference area on screen. A screen twice the reference width
// and three times its height gives scale 2, and a canvas of the reference width by 1.5 times the
// reference height. The fallback of 1 keeps CanvasSize from dividing by zero when the screen has
// no size.
float CanvasScale(Vec2 screenSize) {
  const float s = std::min(screenSize.x / Canvas::kReferenceWidth, screenSize.y / Canvas::kReferenceHeight);
  return s > 0 ? s : 1.0f;
}

Vec2 CanvasSize(Vec2 screenSize) { return screenSize / CanvasScale(screenSize); }

bool GetScreenRect(const SceneObject& object, Vec2 screenSize, ScreenRect& out) {
  Frame f;
  if (!ComputeFrame(object, CanvasSize(screenSize), f)) return false;
  const float px = CanvasScale(screenSize);
  const Vec2 a = (f.origin + f.scale * f.rectMin) * px;
  const Vec2 b = (f.origin + f.scale * f.rectMax) * px;
  out.min = glm::min(a, b);
  out.max = glm::max(a, b);
  return true;
}

Vec2 GetScreenPosition(const SceneObject& object, Vec2 screenSize) {
  Frame f;
  if (!ComputeFrame(object, CanvasSize(screenSize), f)) return Vec2(0);
  return f.origin * CanvasScale(screenSize);
}

// Moves the object so that its pivot, not its centre, lands on the given pixel. An object without
// a RectTransform stays where it is.
void SetScreenPosition(SceneObject& object, Vec2 screenPosition, Vec2 screenSize) {
  Frame now;
  if (!ComputeFrame(object, CanvasSize(screenSize), now)) return;
  // The parent's scale maps local offsets to canvas units.
  Vec2 parentScale(1.0f);
  if (const SceneObject* p = object.Parent()) {
    Frame pf;
    if (ComputeFrame(*p, CanvasSize(screenSize), pf)) parentScale = pf.scale;
  }
  const Vec2 target = screenPosition / CanvasScale(screenSize);
  // localPosition is in the parent's units: with a parent scale of 2, a move of 10 canvas units
  // adds 5. The tiny minimum avoids dividing by zero under a parent scaled to nothing.
  const Vec2 shift = (target - now.origin) / glm::max(glm::abs(parentScale), Vec2(1e-6f));
  object.transform.localPosition.x += shift.x;
  object.transform.localPosition.y += shift.y;
}

// The position has to be read before the parent changes, since it depends on the old parent's
// frame. Only the pivot's place is kept; the size on screen may change with the new parent's scale
// and anchors.
void SetParentKeepScreenPosition(SceneObject& object, SceneObject* parent, Vec2 screenSize) {
  const Vec2 before = GetScreenPosition(object, screenSize);
  object.SetParent(parent, false);
  SetScreenPosition(object, before, screenSize);
}

std::vector<UiDrawItem> CollectDrawList(const Scene& scene) {
  std::vector<UiDrawItem> items;
  const Vec2 screen = scene.GetInput().screenSize;
  const Vec2 canvas = CanvasSize(screen);
  const float px = CanvasScale(screen);
  for (const SceneObject* root : scene.Roots())
    if (const auto* c = root->GetComponent<Canvas>()) {
      // clamp would let NaN through, so a value that is not finite becomes 1 first.
      const float textScale = std::isfinite(c->textScale) ? std::clamp(c->textScale, 0.5f, 2.0f) : 1.0f;
      Collect(*root, canvas, px, textScale, items);
    }
  return items;
}

float MinTouchPixels(const Input& input) {
  const float density = std::isfinite(input.pixelsPerPoint) && input.pixelsPerPoint > 0 ? input.pixelsPerPoint : 1.0f;
  return kMinTouchPoints * density;
}

// Grows about the centre and never shrinks: with minSide 44, a 20 by 100 rectangle becomes 44 by
// 100.
ScreenRect TouchArea(const ScreenRect& rect, float minSide) {
  const Vec2 half = glm::max(rect.Size(), Vec2(minSide)) * 0.5f;
  return {rect.Center() - half, rect.Center() + half};
}

// Looks at this object alone, not its parents. Handlers for release, drop or the end of a drag do
// not make it a control on their own.
bool HandlesFinger(const SceneObject& object) {
  for (const auto& c : object.Components()) {
    Component* p = c.get();
    if (!p->IsActiveAndEnabled()) continue;
    if (dynamic_cast<IPointerClickHandler*>(p) || dynamic_cast<IPointerDownHandler*>(p) ||
        dynamic_cast<IBeginDragHandler*>(p) || dynamic_cast<IDragHandler*>(p))
      return true;
  }
  return false;
}

SceneObject* Raycast(const Scene& scene, Vec2 screenPosition) {
  const auto items = CollectDrawList(scene);
  const float minSide = MinTouchPixels(scene.GetInput());
  // Walking down from the top: the nearest control whose grown area holds the point, until
  // something is hit squarely.
  const SceneObject* nearest = nullptr;
  float nearestGap = std::numeric_limits<float>::max();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->touchTarget) continue;
    const bool control = HandlesFinger(*it->object);
    if (it->rect.Contains(screenPosition)) {
      // A control hit squarely wins over a near miss above it. A plain picture hit squarely gives
      // way to such a near miss, so a finger just beside a small button on a panel still gets the
      // button.
      const SceneObject* hit = control || !nearest ? it->object : nearest;
      return const_cast<SceneObject*>(hit);
    }
    if (!control || !TouchArea(it->rect, minSide).Contains(screenPosition)) continue;
    // Distance to the rectangle, zero along an axis where the point is within its span: 10 pixels
    // right of the edge at mid-height gives (10, 0), so a gap of 10.
    const Vec2 outside = glm::max(glm::max(it->rect.min - screenPosition, screenPosition - it->rect.max), Vec2(0));
    const float gap = glm::length(outside);
    // Strictly less, so of two equally near controls the one drawn on top is kept.
    if (gap < nearestGap) {
      nearestGap = gap;
      nearest = it->object;
    }
  }
  return const_cast<SceneObject*>(nearest);
}

}  // namespace ui

void EventSystem::Process(Scene& scene) {
  const Input& input = scene.GetInput();
  // Objects remembered from earlier frames may have been destroyed since.
  auto alive = [&scene](SceneObject*& o) {
    if (o && !scene.Contains(o)) o = nullptr;
  };
  alive(pressedTarget_);
  alive(clickHandler_);
  alive(downHandler_);
  alive(gesture_.pointerDrag);
  alive(gesture_.pointerPress);

  if (input.touchCount < 1) {
    active_ = false;
    return;
  }
  const Touch& touch = input.GetTouch(0);
  PointerEventData& g = gesture_;
  // Taken before position is overwritten, or it would be zero.
  g.delta = touch.position - g.position;
  g.position = touch.position;

  switch (touch.phase) {
    case TouchPhase::Began: {
      g = PointerEventData{};
      g.position = g.pressPosition = touch.position;
      active_ = true;
      pressedTarget_ = ui::Raycast(scene, touch.position);
      g.pointerPress = pressedTarget_;
      g.pointerCurrentRaycast = pressedTarget_;
      // Each kind of handler is sought separately, so a press on a button inside a draggable list
      // can click the button yet drag the list.
      downHandler_ = FindHandler<IPointerDownHandler>(pressedTarget_);
      clickHandler_ = FindHandler<IPointerClickHandler>(pressedTarget_);
      movedOff_ = false;
      pressArea_ = ScreenRect{};
      // Fixed at the moment of the press, so a button that moves or shrinks while held can still
      // be clicked by a finger that stayed put.
      if (ScreenRect rect; clickHandler_ && ui::GetScreenRect(*clickHandler_, input.screenSize, rect))
        pressArea_ = ui::TouchArea(rect, ui::MinTouchPixels(input));
      g.pointerDrag = FindHandler<IDragHandler>(pressedTarget_);
      if (!g.pointerDrag) g.pointerDrag = FindHandler<IBeginDragHandler>(pressedTarget_);
      Send<IPointerDownHandler>(downHandler_, [&](IPointerDownHandler& h) { h.OnPointerDown(g); });
      break;
    }
    case TouchPhase::Moved:
    case TouchPhase::Stationary: {
      if (!active_) break;
      // Stays set for the rest of the gesture, even if the finger comes back to where it started.
      if (glm::length(touch.position - g.pressPosition) >= kDragThreshold) movedOff_ = true;
      if (!g.dragging && g.pointerDrag && glm::length(touch.position - g.pressPosition) >= kDragThreshold) {
        g.dragging = true;
        g.pointerCurrentRaycast = ui::Raycast(scene, touch.position);
        Send<IBeginDragHandler>(g.pointerDrag, [&](IBeginDragHandler& h) { h.OnBeginDrag(g); });
      }
      if (g.dragging && touch.phase == TouchPhase::Moved) {
        // OnBeginDrag may have removed the dragged object. In a Moved frame both calls go out,
        // begin first.
        alive(g.pointerDrag);
        g.pointerCurrentRaycast = ui::Raycast(scene, touch.position);
        Send<IDragHandler>(g.pointerDrag, [&](IDragHandler& h) { h.OnDrag(g); });
      }
      break;
    }
    case TouchPhase::Ended:
    case TouchPhase::Canceled: {
      if (!active_) break;
      active_ = false;
      SceneObject* under = ui::Raycast(scene, touch.position);
      g.pointerCurrentRaycast = under;
      // Release goes to the object that took the press, wherever the finger is now. Then come
      // drop, only for Ended, and end of drag, which a canceled touch also gets so the dragged
      // object can settle.
      Send<IPointerUpHandler>(downHandler_, [&](IPointerUpHandler& h) { h.OnPointerUp(g); });
      if (g.dragging) {
        if (touch.phase == TouchPhase::Ended)
          Send<IDropHandler>(FindHandler<IDropHandler>(under), [&](IDropHandler& h) { h.OnDrop(g); });
        alive(g.pointerDrag);
        Send<IEndDragHandler>(g.pointerDrag, [&](IEndDragHandler& h) { h.OnEndDrag(g); });
      } else if (touch.phase == TouchPhase::Ended && clickHandler_ &&
                 (FindHandler<IPointerClickHandler>(under) == clickHandler_ ||
                  (!movedOff_ && pressArea_.Contains(touch.position)))) {
        // Reached only without a drag, either when the release finds the same click handler, even
        // after wandering, or when the finger never passed the drag threshold and is still within
        // the area saved at the press.
        Send<IPointerClickHandler>(clickHandler_, [&](IPointerClickHandler& h) { h.OnPointerClick(g); });
      } else if (touch.phase == TouchPhase::Ended && !clickHandler_ && !movedOff_) {
        // A still tap whose press found no click handler; the target is null when it hit nothing.
        unanswered_ = {touch.position, pressedTarget_, scene.FrameCount()};
        OnUnansweredTap.Invoke();
      }
      g.dragging = false;
      pressedTarget_ = clickHandler_ = downHandler_ = nullptr;
      break;
    }
  }
}

}  // namespace sh

// Delivery of taps and drags through the UI: the order a merge-style drag relies on, touch
// areas a fingertip wide around small controls, and the taps no control takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace sh {
namespace {

using Log = std::vector<std::string>;

// Notes the start and end of a drag in the log it shares with the drop targets, so one list shows
// the order across objects. Moves are only counted, which keeps the expected log independent of
// how many there are.
class Draggable : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  explicit Draggable(Log& log) : log_(log) {}
  void OnBeginDrag(PointerEventData&) override {
    log_.push_back("begin");
    // With raycastTarget off, the ray under the finger passes through the tile and finds what lies
    // beneath. Nothing turns it back on, so the tile stays transparent after the drag. The owner
    // must already carry an Image, which Box adds.
    if (transparentWhileDragged) Owner().GetComponent<Image>()->raycastTarget = false;
  }
  void OnDrag(PointerEventData&) override { ++drags; }
  void OnEndDrag(PointerEventData& data) override {
    log_.push_back("end under " +
                   (data.pointerCurrentRaycast ? data.pointerCurrentRaycast->Name() : "nothing"));
  }
  bool transparentWhileDragged = true;
  int drags = 0;

 private:
  Log& log_;
};

class DropTarget : public Component, public IDropHandler {
 public:
  explicit DropTarget(Log& log) : log_(log) {}
  void OnDrop(PointerEventData& data) override {
    // Owner() is the object whose handler ran, not necessarily the one under the finger, so the
    // entry tells a drop taken by a parent from one taken directly.
    log_.push_back("drop on " + Owner().Name() + " from " +
                   (data.pointerDrag ? data.pointerDrag->Name() : "?"));
  }

 private:
  Log& log_;
};

class PointerEvents : public ::testing::Test {
 protected:
  // Left and Right lie 400 units apart on the board. Right and the board take drops; Left has only
  // a picture. The tile starts centred in Left, so both share one centre.
  PointerEvents() {
    SceneObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>().Stretch();
    board = &Box("Board", canvas, Vec2(540, 960), Vec2(800, 800));
    board->AddComponent<DropTarget>(log);
    left = &Box("Left", *board, Vec2(-200, 0), Vec2(200, 200));
    right = &Box("Right", *board, Vec2(200, 0), Vec2(200, 200));
    right->AddComponent<DropTarget>(log);
    tile = &Box("Tile", *left, Vec2(0), Vec2(150, 150));
    draggable = &tile->AddComponent<Draggable>(log);
    scene.Frame(0);
  }

  // The position is relative to the parent. Each box gets an Image, so it can be hit by a raycast
  // even when it handles nothing.
  SceneObject& Box(const std::string& name, SceneObject& parent, Vec2 pos, Vec2 size) {
    SceneObject& o = scene.CreateObject(name, &parent);
    auto& rect = o.AddComponent<RectTransform>();
    rect.sizeDelta = size;
    o.transform.localPosition = Vec3(pos, 0);
    o.AddComponent<Image>();
    return o;
  }

  Vec2 CentreOf(const SceneObject& o) {
    ScreenRect r;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void. On
    // failure the test carries on with whatever r holds.
    EXPECT_TRUE(ui::GetScreenRect(o, scene.GetInput().screenSize, r));
    return r.Center();
  }

  // Plays exactly one frame with one touch. The count goes back to zero afterwards, so a plain
  // scene.Frame() that follows sees no finger. The delta is the caller's to supply and is not
  // worked out from earlier calls.
  void Finger(TouchPhase phase, Vec2 at, Vec2 delta = Vec2(0)) {
    Input& in = scene.GetInput();
    in.touchCount = 1;
    in.touches[0] = {at, delta, phase};
    scene.Frame(1.0 / 60.0);
    in.touchCount = 0;
  }

  void DragFromTo(Vec2 from, Vec2 to) {
    Finger(TouchPhase::Began, from);
    Vec2 last = from;
    for (int i = 1; i <= 5; ++i) {
      // The float divisor matters: i / 5 in integers would be 0 until the last step. From the tile
      // to Right, 400 px, each move covers 80 px, and the fifth lands exactly on the release
      // point.
      const Vec2 p = from + (to - from) * (i / 5.0f);
      Finger(TouchPhase::Moved, p, p - last);
      last = p;
    }
    Finger(TouchPhase::Ended, to);
  }

  // Declared before the scene so that it is destroyed after it: the components in the scene hold
  // references to this log.
  Log log;
  Scene scene;
  // These pointers do not own their objects, which belong to the scene. gtest builds a new fixture
  // for each test, so moving or changing them affects no other test.
  SceneObject* board;
  SceneObject* left;
  SceneObject* right;
  SceneObject* tile;
  Draggable* draggable;
};

TEST_F(PointerEvents, DropReachesTheObjectBeneathATouchTransparentTileBeforeEndDrag) {
  DragFromTo(CentreOf(*tile), CentreOf(*right));
  EXPECT_EQ(log, (Log{"begin", "drop on Right from Tile", "end under Right"}));
  EXPECT_GT(draggable->drags, 0);
}

TEST_F(PointerEvents, DropGoesToTheNearestParentThatHandlesDrops) {
  // "Left" handles no drops itself: its parent, the board, receives it.
  SceneObject& other = Box("Other", *board, Vec2(0, 300), Vec2(100, 100));
  DragFromTo(CentreOf(*tile), CentreOf(other));
  // The drop climbs to the board because "Other" has no DropTarget, while the end of the drag
  // still reports the object directly under the finger.
  EXPECT_EQ(log, (Log{"begin", "drop on Board from Tile", "end under Other"}));
}

TEST_F(PointerEvents, AnOpaqueTileHidesWhatLiesBeneath) {
  draggable->transparentWhileDragged = false;
  const Vec2 target = CentreOf(*right);
  // Carry the tile along so it lies under the finger on release, as a dragged tile does.
  Finger(TouchPhase::Began, CentreOf(*tile));
  tile->SetParent(board, false);
  // The same place on the board as Right. The tile is now the board's child, so a drop that climbs
  // from it reaches the board and passes Right by.
  tile->transform.localPosition = Vec3(200, 0, 0);
  // Left's centre stands in for the tile's starting point, since the tile itself has already
  // moved.
  Finger(TouchPhase::Moved, target, target - CentreOf(*left));
  Finger(TouchPhase::Ended, target);
  EXPECT_EQ(log, (Log{"begin", "drop on Board from Tile", "end under Tile"}));
}

TEST_F(PointerEvents, ClickNeedsPressAndReleaseOverTheSameEnabledButton) {
  SceneObject& buttonObject = Box("Button", *board, Vec2(0, -300), Vec2(200, 100));
  auto& button = buttonObject.AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  // Measured once, while the button is shown and at full size, then reused for every later tap,
  // including the one after it is hidden.
  const Vec2 at = CentreOf(buttonObject);
  Finger(TouchPhase::Began, at);
  EXPECT_TRUE(button.IsPressed());
  // Pressed, the button goes down under the finger, and comes back up on release.
  EXPECT_EQ(buttonObject.transform.localScale, Vec3(Button::kPressedScale));
  EXPECT_NE(button.StateTint(), Color(1.0f));
  Finger(TouchPhase::Ended, at);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(buttonObject.transform.localScale, Vec3(1.0f));
  EXPECT_EQ(button.StateTint(), Color(1.0f));

  Finger(TouchPhase::Began, at);
  Finger(TouchPhase::Ended, CentreOf(*right));  // slid off before release
  EXPECT_EQ(clicks, 1);

  button.interactable = false;
  Finger(TouchPhase::Began, at);
  Finger(TouchPhase::Ended, at);
  EXPECT_EQ(clicks, 1);

  button.interactable = true;
  buttonObject.SetActive(false);  // hidden: the tap reaches the board behind
  Finger(TouchPhase::Began, at);
  Finger(TouchPhase::Ended, at);
  EXPECT_EQ(clicks, 1);
}

// The screen is the 1080 x 1920 reference, one pixel a canvas unit.
TEST_F(PointerEvents, SmallControlsTakeAFingertipOfTouchesAroundThem) {
  const auto button = [&](const std::string& name, Vec2 at) -> SceneObject& {
    SceneObject& o = Box(name, *board, at, Vec2(20, 20));
    o.AddComponent<Button>();
    return o;
  };
  SceneObject& a = button("A", Vec2(-20, -300));
  SceneObject& b = button("B", Vec2(20, -300));
  scene.Frame(0);
  // The centres are 40 px apart and each touch area reaches 22 px from its own, so the areas
  // overlap only within 2 px of this point.
  const Vec2 middle = (CentreOf(a) + CentreOf(b)) * 0.5f;
  const auto hit = [&](Vec2 p) {
    const SceneObject* o = ui::Raycast(scene, p);
    return o ? o->Name() : std::string("nothing");
  };
  // Each takes the 44 x 44 px around its middle; between them the nearer one wins, and a
  // button's own picture always wins.
  EXPECT_EQ(hit(middle + Vec2(-3, 0)), "A");
  EXPECT_EQ(hit(middle + Vec2(3, 0)), "B");
  EXPECT_EQ(hit(CentreOf(b) + Vec2(-9, 0)), "B");
  EXPECT_EQ(hit(CentreOf(a) + Vec2(-21, 20)), "A") << "over the board, which handles no tap";
  EXPECT_EQ(hit(CentreOf(a) + Vec2(-23, 0)), "Board") << "a fingertip, no more";
  scene.GetInput().pixelsPerPoint = 2.0f;
  EXPECT_EQ(hit(CentreOf(a) + Vec2(-40, 0)), "A") << "44 points are 88 pixels at density 2";
  scene.GetInput().pixelsPerPoint = 1.0f;
  // A card drawn above the button keeps what it covers.
  SceneObject& card = Box("Card", *board, Vec2(-20, -260), Vec2(100, 40));
  scene.Frame(0);
  // The point is 21 px above A's centre, inside its 22 px reach, but also 1 px inside the card,
  // whose lower edge is 20 px above that centre.
  EXPECT_EQ(hit(CentreOf(a) + Vec2(0, 21)), "Card");

  // A finger at the edge of a button that shrinks under it still clicks on release.
  int clicks = 0;
  SceneObject& wide = Box("Wide", *board, Vec2(0, 300), Vec2(300, 100));
  wide.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
  scene.Frame(0);
  ScreenRect edge;
  ASSERT_TRUE(ui::GetScreenRect(wide, scene.GetInput().screenSize, edge));
  // The finger is 148 px from the middle of a button 150 px to each side, so even a slight shrink
  // about the centre takes the picture out from under it.
  const Vec2 atEdge(edge.min.x + 2.0f, edge.Center().y);
  Finger(TouchPhase::Began, atEdge);
  Finger(TouchPhase::Ended, atEdge);
  EXPECT_EQ(clicks, 1);
  (void)card;
}

TEST_F(PointerEvents, ATapNoControlTakesIsAnnouncedWithWhatLiesUnderIt) {
  EventSystem& events = scene.GetEventSystem();
  std::vector<std::string> heard;
  // The event passes no arguments, so the listener reads the tap from the event system. A null
  // target means no UI object lay under the finger.
  events.OnUnansweredTap.AddListener([&] {
    const UnansweredTap& tap = events.LastUnansweredTap();
    heard.push_back(tap.target ? tap.target->Name() : "the 3D view");
  });
  Finger(TouchPhase::Began, CentreOf(*right));
  Finger(TouchPhase::Ended, CentreOf(*right));
  Finger(TouchPhase::Began, Vec2(5, 5));
  Finger(TouchPhase::Ended, Vec2(5, 5));
  EXPECT_EQ(heard, (Log{"Right", "the 3D view"}));
  // Neither a drag nor a finger that wandered off and back is a tap.
  DragFromTo(CentreOf(*tile), CentreOf(*right));
  Finger(TouchPhase::Began, Vec2(5, 5));
  // The finger goes 55 px out and returns to its start, so comparing only the press and release
  // points would take this for a tap.
  Finger(TouchPhase::Moved, Vec2(60, 5), Vec2(55, 0));
  Finger(TouchPhase::Moved, Vec2(5, 5), Vec2(-55, 0));
  Finger(TouchPhase::Ended, Vec2(5, 5));
  EXPECT_EQ(heard.size(), 2u);
}

TEST(UiLayout, CanvasScalesToTheScreenAndAnchorsStretch) {
  Scene scene;
  scene.GetInput().screenSize = Vec2(540, 960);
  SceneObject& canvas = scene.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  canvas.AddComponent<RectTransform>().Stretch();
  SceneObject& bar = scene.CreateObject("Bar", &canvas);
  auto& rect = bar.AddComponent<RectTransform>();
  rect.anchorMin = Vec2(0, 0);
  rect.anchorMax = Vec2(1, 0);
  rect.pivot = Vec2(0.5f, 0);
  // With anchors spanning the width, the size is added to the parent's: 1080 - 40 = 1040 units,
  // from 20 to 1060, or 10 to 530 px at half scale. Vertically the anchors coincide, so 200 is the
  // height itself, 100 px, rising from the bottom edge because the pivot's y is 0.
  rect.sizeDelta = Vec2(-40, 200);
  ScreenRect r;
  ASSERT_TRUE(ui::GetScreenRect(bar, scene.GetInput().screenSize, r));
  EXPECT_FLOAT_EQ(r.min.x, 10);  // 20 canvas units at half scale
  EXPECT_FLOAT_EQ(r.max.x, 530);
  EXPECT_FLOAT_EQ(r.min.y, 0);
  EXPECT_FLOAT_EQ(r.max.y, 100);

  ui::SetScreenPosition(bar, Vec2(300, 400), scene.GetInput().screenSize);
  EXPECT_EQ(ui::GetScreenPosition(bar, scene.GetInput().screenSize), Vec2(300, 400));
}

}  // namespace
}  // namespace sh

#pragma once
// The shared UI kit: one palette and a handful of builders, so every screen of the workshop
// looks like it belongs to the same game. Canvas units throughout (1080 x 1920 reference,
// origin top-left, y down).
//
//   SceneObject& card = kit::MakePanel(parent, "Card", kit::Place::Centered({900, 400}),
//   kit::color::kNavy).Owner(); kit::MakeText(card, "Title", kit::Place::TopStrip(100), "Quests",
//   kit::kTitleSize); auto open = kit::AddBarButton(ctx, "QuestsButton", "quests", "Quests"); auto frame =
//   kit::MakeWindow(ctx, "Quests", "Quests", {960, 1300}, &open.button);
//   // ... fill frame.body; the window opens from the bar button and closes from its X.
//
// Layers under the canvas, back to front: the HUD (ctx.topBar, ctx.bottomBar and whatever a
// build puts straight on ctx.canvas), then ctx.windowBackground, then ctx.windows. The last
// two move to the front when the scene is built, so a later build's HUD never covers a window.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/ui/Picture.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace sh {

class BuildContext;
class SceneObject;
class WindowObject;

namespace kit {

// [SECTION] Palette: a warm workshop at night. Navy and teal surfaces, amber for what the
// player should press, cream for text.
namespace color {
inline const Color kNavyDeep = Rgba(17, 27, 43);       // bars
inline const Color kNavy = Rgba(27, 42, 65);           // window panels
inline const Color kTeal = Rgba(36, 92, 102);          // cards and rows on a panel
inline const Color kTealDark = Rgba(26, 66, 74);       // wells, inactive tabs
inline const Color kAmber = Rgba(244, 166, 42);        // primary buttons, the selected tab
inline const Color kAmberDark = Rgba(196, 127, 18);    // borders and shadows of amber
inline const Color kGreen = Rgba(76, 175, 106);        // buy and claim
inline const Color kRed = Rgba(224, 82, 63);           // badges, close
inline const Color kCream = Rgba(251, 241, 220);       // text
inline const Color kCreamMuted = Rgba(203, 191, 166);  // secondary text
inline const Color kInk = Rgba(33, 26, 18);            // text on amber
inline const Color kShade = Rgba(6, 10, 18, 165);      // the window background
inline const Color kCoin = Rgba(255, 210, 74);
inline const Color kGem = Rgba(111, 211, 255);
}  // namespace color

// Sizes that read well on a phone held upright.
inline constexpr float kTitleSize = 64.0f;
inline constexpr float kCounterSize = 56.0f;
inline constexpr float kBodySize = 42.0f;
inline constexpr float kSmallSize = 32.0f;
inline constexpr float kRadius = 28.0f;
inline constexpr float kMargin = 24.0f;

// [SECTION] Placement: where an object sits in its parent's rectangle.
struct Place {
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 position{0.0f};  // the pivot's offset from its anchor point
  Vec2 size{100.0f};    // sizeDelta: the size, or the growth beyond stretched anchors

  // The whole parent, `inset` units in from every side.
  static Place Fill(float inset = 0.0f);
  // A fixed size, centred, shifted by `offset`.
  static Place Centered(Vec2 size, Vec2 offset = Vec2(0.0f));
  // A fixed size pinned to a point of the parent: anchor and pivot both at `anchor`
  // ((0,0) top-left, (1,1) bottom-right), shifted by `offset`.
  static Place At(Vec2 anchor, Vec2 size, Vec2 offset = Vec2(0.0f));
  // Full width, `height` tall, along the top or bottom edge, `inset` from the sides.
  static Place TopStrip(float height, float top = 0.0f, float inset = 0.0f);
  static Place BottomStrip(float height, float bottom = 0.0f, float inset = 0.0f);
  // Stretched with these distances from the parent's left, top, right and bottom edges.
  static Place Margins(float left, float top, float right, float bottom);
};

// [SECTION] Builders. Each makes a child of `parent` with a RectTransform.

SceneObject& MakeUi(SceneObject& parent, const std::string& name, const Place& place);
RectTransform& RectOf(SceneObject& object);

// A rounded, flat surface. Decorative: touches pass through it unless `catchTouches`.
Image& MakePanel(SceneObject& parent, const std::string& name, const Place& place, Color color,
                 float radius = kRadius, bool catchTouches = false);

Text& MakeText(SceneObject& parent, const std::string& name, const Place& place, const std::string& text,
               float size = kBodySize, Color color = color::kCream, TextAlign align = TextAlign::Center,
               bool bold = false);

// An icon from the icon painter ("coin", "gem", an upgrade's name, "merge", "close", ...;
// see IconPainter.h); a grey disc for an unknown kind, null for an empty one.
PicturePtr Icon(const std::string& kind);
Image& MakeIcon(SceneObject& parent, const std::string& name, const Place& place, const std::string& kind,
                Color tint = Color(1.0f));

struct ButtonStyle {
  Color face = color::kAmber;
  std::string icon;   // icon kind, or empty
  std::string label;  // text, or empty
  Color labelColor = color::kInk;
  float labelSize = kBodySize;
  float radius = kRadius;
};

// A tappable face with an optional icon ("Icon") and label ("Label"). With both, the icon
// sits above the label; the pressed and disabled looks come from the Button itself.
struct IconButton {
  SceneObject* object;
  Button* button;
  Image* face;
  Image* icon;  // null without an icon
  Text* label;  // null without a label
};
IconButton MakeButton(SceneObject& parent, const std::string& name, const Place& place,
                      const ButtonStyle& style);

// A red counter bubble on the top-right corner of `parent`; its number is `count`.
struct Badge {
  SceneObject* object;
  Text* count;
};
Badge MakeBadge(SceneObject& parent, const std::string& name = "Badge", float diameter = 64.0f);
// The amber "!" on a pulsing button's corner that stands in for the pulse while the player
// asks for less motion (ButtonAnimation::StillCue); hidden until then.
SceneObject& MakeStillCue(SceneObject& button);

// A window under ctx.windows: a root that fills the screen and carries the WindowObject,
// with one hidden child "Panel" (the rounded card) holding "Title", "Close" and "Body", the
// area below the title where the window's own content goes. `openButton` (optional)
// requests the window when tapped.
struct WindowFrame {
  SceneObject* root;
  WindowObject* window;
  SceneObject* panel;
  Text* title;
  Button* close;
  SceneObject* body;
};
WindowFrame MakeWindow(BuildContext& ctx, const std::string& name, const std::string& title, Vec2 panelSize,
                       Button* openButton = nullptr);

// One row of a list window, built on a template's root: a teal card of `height` that lets
// touches through, with a round dark well `inset` smaller than the row at its left edge
// (`margin` in) holding an icon of `kind` padded by `iconPad` of the well.
struct RowCard {
  Image* card;
  Image* well;
  Image* icon;
};
RowCard MakeRowCard(SceneObject& root, float height, float inset, float margin, float iconPad,
                    const std::string& kind);

// How a window holding a list of equal rows is sized: tall enough for every row between
// `top` and the bottom margin, within [shortestPanel, tallestPanel]; past the tallest the
// rows get shorter, down to `minRowHeight`.
struct ListFit {
  float top;
  float rowHeight;
  float minRowHeight;
  float rowSpacing;
  float shortestPanel;
  float tallestPanel;
};
struct ListSizes {
  float panelHeight;
  float rowHeight;
};
ListSizes FitList(const ListFit& fit, size_t rows);

// A button on the bottom action bar (icon over a short label). The bar keeps its buttons in
// equal slots, in the order they were added.
IconButton AddBarButton(BuildContext& ctx, const std::string& name, const std::string& icon,
                        const std::string& label, Color face = color::kTeal);

// [SECTION] Layout helpers (components).

// Lines up the active children of its object every frame: stacked from the top (Column) or
// from the left (Row), each keeping its own height (or width), `spacing` apart; or spread in
// equal slots across the width, each centred in its slot (Spread).
class LayoutStack : public Component {
 public:
  enum class Mode { Column, Row, Spread };
  Mode mode = Mode::Column;
  float spacing = 16.0f;
  float padding = 0.0f;

  void Awake() override { Arrange(); }
  void Update() override { Arrange(); }
  void Arrange();
};

// Moves its object to the end of its parent's children when the scene is built, so it is
// drawn (and hit) above what other builds added later.
class DrawOnTop : public Component {
 public:
  void Awake() override;
};

}  // namespace kit
}  // namespace sh

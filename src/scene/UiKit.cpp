/*
 * Turns placements and styles into scene objects. The Place functions work out anchors, pivot,
 * offset and size, MakeUi puts them on a new object, and the larger builders stack panels, texts
 * and icons on top of that. Y grows downwards, so anchor y 0 is the parent's top edge. The
 * returned structs hold plain pointers to objects that live in the parent's scene. LayoutStack
 * later overwrites the anchors and positions of the children it arranges.
 */
#include "scene/UiKit.h"

#include <algorithm>
#include <map>

#include "platform/engine/Scene.h"
#include "platform/render/IconPainter.h"
#include "scene/BuildContext.h"
#include "shell/QuietTaps.h"
#include "shell/WindowObject.h"

namespace sh::kit {

// [SECTION] Placement

Place Place::Fill(float inset) { return Margins(inset, inset, inset, inset); }

Place Place::Centered(Vec2 size, Vec2 offset) {
  Place p;
  p.size = size;
  p.position = offset;
  return p;
}

// The anchor doubles as the pivot, so the element's own corner is what gets placed: anchor (1, 0)
// with offset (-22, 22) puts its top right corner 22 left of and 22 below the parent's.
Place Place::At(Vec2 anchor, Vec2 size, Vec2 offset) {
  Place p;
  p.anchorMin = p.anchorMax = p.pivot = anchor;
  p.size = size;
  p.position = offset;
  return p;
}

Place Place::TopStrip(float height, float top, float inset) {
  Place p;
  p.anchorMin = Vec2(0.0f, 0.0f);
  p.anchorMax = Vec2(1.0f, 0.0f);
  p.pivot = Vec2(0.5f, 0.0f);
  p.position = Vec2(0.0f, top);
  // Between stretched anchors the size is added to the parent's: an inset of 40 gives -80, so a
  // parent 800 wide holds a strip 720 wide.
  p.size = Vec2(-2.0f * inset, height);
  return p;
}

Place Place::BottomStrip(float height, float bottom, float inset) {
  Place p;
  p.anchorMin = Vec2(0.0f, 1.0f);
  p.anchorMax = Vec2(1.0f, 1.0f);
  p.pivot = Vec2(0.5f, 1.0f);
  // Negated because y grows downwards and the strip has to rise from the bottom edge.
  p.position = Vec2(0.0f, -bottom);
  p.size = Vec2(-2.0f * inset, height);
  return p;
}

Place Place::Margins(float left, float top, float right, float bottom) {
  Place p;
  p.anchorMin = Vec2(0.0f);
  p.anchorMax = Vec2(1.0f);
  // With the pivot in the middle, the centre moves by half the difference of the margins.
  p.position = Vec2((left - right) * 0.5f, (top - bottom) * 0.5f);
  // Left 40 and right 20 take 60 off the width and shift the centre right by 10, which leaves
  // exactly those two gaps.
  p.size = Vec2(-(left + right), -(top + bottom));
  return p;
}

// [SECTION] Builders

RectTransform& RectOf(SceneObject& object) {
  if (auto* rect = object.GetComponent<RectTransform>()) return *rect;
  return object.AddComponent<RectTransform>();
}

SceneObject& MakeUi(SceneObject& parent, const std::string& name, const Place& place) {
  SceneObject& object = parent.GetScene().CreateObject(name, &parent);
  RectTransform& rect = object.AddComponent<RectTransform>();
  rect.anchorMin = place.anchorMin;
  rect.anchorMax = place.anchorMax;
  rect.pivot = place.pivot;
  rect.sizeDelta = place.size;
  // The offset lives in the object's transform, not in its RectTransform, so code that moves the
  // element later has to change it there.
  object.transform.localPosition = Vec3(place.position, 0.0f);
  return object;
}

Image& MakePanel(SceneObject& parent, const std::string& name, const Place& place, Color color, float radius,
                 bool catchTouches) {
  Image& image = MakeUi(parent, name, place).AddComponent<Image>();
  image.color = color;
  image.cornerRadius = radius;
  image.raycastTarget = catchTouches;
  return image;
}

Text& MakeText(SceneObject& parent, const std::string& name, const Place& place, const std::string& text,
               float size, Color color, TextAlign align, bool bold) {
  Text& label = MakeUi(parent, name, place).AddComponent<Text>();
  label.text = text;
  label.fontSize = size;
  label.color = color;
  label.align = align;
  label.bold = bold;
  return label;
}

PicturePtr Icon(const std::string& kind) {
  // Returns before the lookup, so an empty kind leaves no entry in the map.
  if (kind.empty()) return nullptr;
  // Pictures never change once painted, so every screen shares one per kind.
  static std::map<std::string, PicturePtr> painted;
  // A new kind gets a null entry here, and the reference fills it in place, so the next call for
  // that kind finds the picture.
  PicturePtr& picture = painted[kind];
  if (!picture) picture = PaintIconLater(kind);
  return picture;
}

Image& MakeIcon(SceneObject& parent, const std::string& name, const Place& place, const std::string& kind,
                Color tint) {
  Image& image = MakeUi(parent, name, place).AddComponent<Image>();
  image.picture = Icon(kind);
  image.color = tint;
  image.preserveAspect = true;
  image.raycastTarget = false;
  return image;
}

IconButton MakeButton(SceneObject& parent, const std::string& name, const Place& place,
                      const ButtonStyle& style) {
  SceneObject& object = MakeUi(parent, name, place);
  Image& face = object.AddComponent<Image>();
  face.color = style.face;
  face.cornerRadius = style.radius;
  Button& button = object.AddComponent<Button>();
  // Icon and label stay null when the style leaves them empty, so callers must check before using
  // them.
  IconButton made{&object, &button, &face, nullptr, nullptr};
  const bool both = !style.icon.empty() && !style.label.empty();
  if (!style.icon.empty()) {
    // With both, the icon ends where the label begins: for a label size of 30 the strip is 42 high
    // and sits 6 above the bottom edge, and the icon's bottom margin is the same 48. Change these
    // numbers together with the label's.
    const Place iconPlace = both ? Place::Margins(18, 12, 18, style.labelSize + 18) : Place::Fill(16);
    made.icon = &MakeIcon(object, "Icon", iconPlace, style.icon);
  }
  if (!style.label.empty()) {
    const Place labelPlace = both ? Place::BottomStrip(style.labelSize + 12, 6, 4) : Place::Fill(8);
    made.label = &MakeText(object, "Label", labelPlace, style.label, style.labelSize, style.labelColor,
                           TextAlign::Center, true);
  }
  return made;
}

Badge MakeBadge(SceneObject& parent, const std::string& name, float diameter) {
  Place place = Place::At(Vec2(1.0f, 0.0f), Vec2(diameter));
  // Centred a little inside the corner, so it reads as attached to its button.
  place.pivot = Vec2(0.5f);
  // Measured to the badge's centre now that the pivot is in its middle. A diameter of 40 puts the
  // centre 8 inside both edges, so 12 of the badge stick out past the corner.
  place.position = Vec2(-diameter * 0.2f, diameter * 0.2f);
  Image& bubble = MakePanel(parent, name, place, color::kRed, diameter * 0.5f);
  Text& count = MakeText(bubble.Owner(), "Count", Place::Fill(), "0", diameter * 0.6f, color::kCream,
                         TextAlign::Center, true);
  return {&bubble.Owner(), &count};
}

// A badge recoloured and given a fixed mark in place of a count. It starts inactive, and the
// caller switches it on through the returned object.
SceneObject& MakeStillCue(SceneObject& button) {
  const Badge cue = MakeBadge(button, "StillCue");
  if (auto* face = cue.object->GetComponent<Image>()) face->color = color::kAmber;
  cue.count->text = "!";
  cue.count->color = color::kInk;
  cue.object->SetActive(false);
  return *cue.object;
}

// The root and its WindowObject stay active; only the shadow and the card are switched off at the
// end. Both must be switched on for the whole window to appear.
WindowFrame MakeWindow(BuildContext& ctx, const std::string& name, const std::string& title, Vec2 panelSize,
                       Button* openButton) {
  SceneObject& root = MakeUi(*ctx.windows, name, Place::Fill());
  WindowObject& window = root.AddComponent<WindowObject>();
  window.OpenButton = openButton;

  // Built before the panel so that it is drawn behind it. Being 8 larger and 16 lower, it shows 4
  // at each side and 20 below, while its top edge lies 12 inside the panel's.
  Image& shadow = MakePanel(root, "Shadow", Place::Centered(panelSize + Vec2(8.0f), Vec2(0.0f, 16.0f)),
                            Rgba(0, 0, 0, 110), 44.0f);
  Image& panel = MakePanel(root, "Panel", Place::Centered(panelSize), color::kNavy, 40.0f, true);
  SceneObject& card = panel.Owner();
  MakePanel(card, "Header", Place::TopStrip(132.0f, 0.0f), color::kTealDark, 40.0f);
  MakePanel(card, "Rule", Place::TopStrip(6.0f, 132.0f, 40.0f), color::kAmber, 3.0f);
  // The inset of 120 keeps the title clear of the close button, which reaches 110 in from the
  // right edge (22 + 88).
  Text& titleText = MakeText(card, "Title", Place::TopStrip(132.0f, 0.0f, 120.0f), title, kTitleSize,
                             color::kCream, TextAlign::Center, true);
  ButtonStyle closeStyle;
  closeStyle.face = color::kRed;
  closeStyle.icon = "close";
  closeStyle.radius = 44.0f;
  // The halo behind the close button lights up when the player taps the shade around the
  // window: that is where it closes.
  constexpr float kClose = 88.0f, kHalo = 156.0f;
  // Both are placed by their top right corners, so half the size difference, 34, brings their
  // centres together: the halo goes to (12, -12), and both centres lie 66 in from the card's right
  // and top edges.
  const Vec2 haloOffset(-22.0f + (kHalo - kClose) * 0.5f, 22.0f - (kHalo - kClose) * 0.5f);
  Image& halo = MakePanel(card, "CloseHalo", Place::At(Vec2(1.0f, 0.0f), Vec2(kHalo), haloOffset),
                          Rgba(255, 214, 120, 235), kHalo * 0.5f);
  halo.Owner().SetActive(false);
  const IconButton close =
      MakeButton(card, "Close", Place::At(Vec2(1.0f, 0.0f), Vec2(kClose), Vec2(-22, 22)), closeStyle);
  close.object->AddComponent<Glow>().Halo = &halo.Owner();
  window.CloseButton = close.button;
  SceneObject& body = MakeUi(card, "Body", Place::Margins(kMargin, 160.0f, kMargin, kMargin));

  // Hidden until the window manager shows it.
  shadow.Owner().SetActive(false);
  card.SetActive(false);
  return {&root, &window, &card, &titleText, close.button, &body};
}

// Expects a bare object, since it adds the RectTransform and the Image itself. The width is left
// at 0 for a column layout to set. `iconPad` is a fraction of the well: height 120 and inset 20
// give a well of 100, and 0.2 then leaves an icon of 60.
RowCard MakeRowCard(SceneObject& root, float height, float inset, float margin, float iconPad,
                    const std::string& kind) {
  root.AddComponent<RectTransform>().sizeDelta = Vec2(0.0f, height);
  Image& card = root.AddComponent<Image>();
  card.color = color::kTeal;
  card.cornerRadius = kRadius;
  card.raycastTarget = false;
  const float well = height - inset;
  Image& hole = MakePanel(root, "IconWell", Place::At(Vec2(0.0f, 0.5f), Vec2(well), Vec2(margin, 0)),
                          color::kTealDark, well * 0.5f);
  Image& icon = MakeIcon(hole.Owner(), "Icon", Place::Fill(well * iconPad), kind);
  return {&card, &hole, &icon};
}

// Chooses the panel height first, then shares it among the rows. Say top and margin take 200, rows
// are 120 with spacing 10, and the tallest panel is 1200: ten rows want 1500, so each shrinks to
// 1000 / 10 - 10 = 90. Below `minRowHeight` they stop shrinking and outgrow the panel. Each lower
// limit must not exceed its upper one, as std::clamp requires.
ListSizes FitList(const ListFit& fit, size_t rows) {
  // An empty list counts as one row, which keeps the division below away from zero.
  const float count = static_cast<float>(std::max<size_t>(rows, 1));
  const float wanted = fit.top + count * (fit.rowHeight + fit.rowSpacing) + kMargin;
  const float panel = std::clamp(wanted, fit.shortestPanel, fit.tallestPanel);
  const float room = (panel - fit.top - kMargin) / count - fit.rowSpacing;
  return {panel, std::clamp(room, fit.minRowHeight, fit.rowHeight)};
}

IconButton AddBarButton(BuildContext& ctx, const std::string& name, const std::string& icon,
                        const std::string& label, Color face) {
  ButtonStyle style;
  style.face = face;
  style.icon = icon;
  style.label = label;
  style.labelColor = color::kCream;
  style.labelSize = kSmallSize;
  style.radius = 34.0f;
  // Each bar button is built at the same centred place, so they overlap until something arranges
  // the bar's children.
  return MakeButton(*ctx.bottomBar, name, Place::Centered(Vec2(164.0f, 172.0f)), style);
}

// [SECTION] Layout helpers

void LayoutStack::Arrange() {
  // Gathered first because Spread needs the number of shown children before it places one, and so
  // that hidden children leave no gap.
  std::vector<SceneObject*> shown;
  for (SceneObject* child : Owner().Children())
    if (child->ActiveSelf() && child->GetComponent<RectTransform>()) shown.push_back(child);
  float cursor = padding;
  for (size_t i = 0; i < shown.size(); ++i) {
    SceneObject& child = *shown[i];
    RectTransform& rect = *child.GetComponent<RectTransform>();
    switch (mode) {
      case Mode::Column:
        rect.anchorMin = Vec2(0.0f, 0.0f);
        rect.anchorMax = Vec2(1.0f, 0.0f);
        rect.pivot = Vec2(0.5f, 0.0f);
        // Only the width is overwritten; the child's own height decides where the next one starts.
        // With padding 20 and spacing 10, children 100 and 50 high land at 20 and 130. Row does
        // the same with the axes swapped.
        rect.sizeDelta.x = -2.0f * padding;
        child.transform.localPosition = Vec3(0.0f, cursor, 0.0f);
        cursor += rect.sizeDelta.y + spacing;
        break;
      case Mode::Row:
        rect.anchorMin = Vec2(0.0f, 0.0f);
        rect.anchorMax = Vec2(0.0f, 1.0f);
        rect.pivot = Vec2(0.0f, 0.5f);
        rect.sizeDelta.y = -2.0f * padding;
        child.transform.localPosition = Vec3(cursor, 0.0f, 0.0f);
        cursor += rect.sizeDelta.x + spacing;
        break;
      case Mode::Spread: {
        // The middle of the child's equal share of the width: three children sit at 1/6, 1/2 and
        // 5/6. Sizes are kept, and padding and spacing play no part.
        const float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(shown.size());
        rect.anchorMin = rect.anchorMax = Vec2(x, 0.5f);
        rect.pivot = Vec2(0.5f);
        child.transform.localPosition = Vec3(0.0f);
        break;
      }
    }
  }
}

// Moves the object once, on waking. Siblings added after that come later in the order and are
// drawn over it again.
void DrawOnTop::Awake() { Owner().SetAsLastSibling(); }

}  // namespace sh::kit

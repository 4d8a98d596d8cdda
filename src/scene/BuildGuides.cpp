// What guides a new player around the workshop: the first-time hints and, with more than
// one printer, the row of dots above the action bar that tells which printer is in view.
#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "merge/ObjectMergerManager.h"
#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Widgets.h"
#include "scene/BuildContext.h"
#include "scene/UiKit.h"
#include "shell/ButtonAnimation.h"
#include "shell/HintsManager.h"
#include "shell/PrinterDotsUI.h"
#include "shell/StatisticsManager.h"
#include "shell/TapAnswer.h"
#include "shell/WindowObject.h"
#include "shell/WindowsManager.h"

namespace sh {
namespace {

// The action bar's top edge, from the bottom of the canvas (the bar is 220 tall, 24 up).
constexpr float kAboveBar = 24.0f + 220.0f;
// Holds the two 56 tall lines of MakeBubble: the first runs from 14 to 70, the second from 66 to
// 122, leaving 14 at the bottom as at the top.
constexpr Vec2 kBubbleSize(620.0f, 136.0f);

// An amber bubble with two short lines, which lets every touch through.
SceneObject& MakeBubble(SceneObject& layer, const std::string& name, const kit::Place& place,
                        const std::string& first, const std::string& second) {
  SceneObject& bubble = kit::MakePanel(layer, name, place, kit::color::kAmber, 34.0f).Owner();
  kit::MakePanel(bubble, "Rim", kit::Place::Fill(6.0f), Rgba(255, 196, 92), 28.0f);
  kit::MakeText(bubble, "Line0", kit::Place::TopStrip(56.0f, 14.0f, 24.0f), first, kit::kSmallSize + 2.0f,
                kit::color::kInk, TextAlign::Center, true);
  kit::MakeText(bubble, "Line1", kit::Place::TopStrip(56.0f, 66.0f, 24.0f), second, kit::kSmallSize + 2.0f,
                kit::color::kInk, TextAlign::Center, false);
  return bubble;
}

// Above the action bar, centred over bar slot `slot` of five.
kit::Place AboveBarSlot(int slot) {
  constexpr float kBarWidth = 1080.0f - 40.0f;
  // With a bar of 1040 starting at 20, slot 0 has its centre at 124 and slot 2 at 540.
  const float centre = 20.0f + kBarWidth * (static_cast<float>(slot) + 0.5f) / 5.0f;
  // Keeps the bubble at least 28 inside a canvas 1080 wide, so its centre stays within 338 to 742.
  // Slot 0 moves from 124 to 338, and just the middle slot is truly centred over its button.
  const float x = std::clamp(centre, 28.0f + kBubbleSize.x * 0.5f, 1080.0f - 28.0f - kBubbleSize.x * 0.5f);
  return kit::Place::At(Vec2(0.0f, 1.0f), kBubbleSize, Vec2(x - kBubbleSize.x * 0.5f, -(kAboveBar + 40.0f)));
}

template <class T>
T* ComponentAt(const Scene& scene, const std::string& path) {
  // Gives null both when the path leads nowhere and when the object lacks the component, so
  // callers test once. The paths are object names joined by slashes; renaming an object in another
  // build step breaks the lookup without a compile error.
  SceneObject* object = scene.Find(path);
  return object ? object->GetComponent<T>() : nullptr;
}

bool IsShown(const std::string& window) {
  const WindowsManager* windows = WindowsManager::Instance;
  // Compares the name of the window's object, such as "MergeBoard", not the title shown to the
  // player.
  return windows && windows->CurrentOpenedWindow && windows->CurrentOpenedWindow->Owner().Name() == window;
}

// True when two objects of one level can still be merged. Levels 3, 5, 3 with a maximum of 5 give
// true; 5, 5 alone gives false, because a pair at the top level has nothing to become.
bool HasTwins() {
  const ObjectMergerManager* merger = ObjectMergerManager::Instance;
  if (!merger) return false;
  std::set<int> seen;
  for (const int level : merger->currentObjects)
    if (!seen.insert(level).second && level < merger->GetMaxLevel()) return true;
  return false;
}

// The window must already be built, as the listener is attached to it here. The hint's id is
// copied into the listener, since the caller's string is a local that is gone by the time the
// window opens.
void DoneWhenOpened(const Scene& scene, const std::string& window, const std::string& hint) {
  if (auto* w = ComponentAt<WindowObject>(scene, "Canvas/Windows/" + window))
    w->OnWindowOpenEvent.AddListener([hint] {
      if (HintsManager::Instance) HintsManager::Instance->MarkDone(hint);
    });
  else
    DebugLog::Log("BuildGuides: no window " + window + " to end the \"" + hint + "\" hint");
}

void BuildHints(BuildContext& ctx) {
  // Under the window layer like the rest of the HUD: a window covers these hints.
  SceneObject& layer = kit::MakeUi(*ctx.canvas, "Hints", kit::Place::Fill());
  HintsManager& hints = layer.AddComponent<HintsManager>();
  const Scene& scene = ctx.scene;

  HintsManager::Hint boost;
  boost.id = "boost";
  boost.bubble =
      &MakeBubble(layer, "Boost", kit::Place::At(Vec2(1.0f, 0.0f), kBubbleSize, Vec2(-244.0f, 330.0f)),
                  "Tap Boost", "to print faster for a while");
  boost.applies = [] { return true; };
  if (auto* button = ComponentAt<Button>(scene, "Canvas/Booster/Boost"))
    button->onClick.AddListener([] {
      if (HintsManager::Instance) HintsManager::Instance->MarkDone("boost");
    });

  HintsManager::Hint upgrades;
  upgrades.id = "upgrades";
  upgrades.bubble = &MakeBubble(layer, "Upgrades", AboveBarSlot(0), "An upgrade is ready:", "open Upgrades");
  // Gathers the badges of Tab0, Tab1 and so on, and stops at the first number without one, so the
  // tabs must be numbered without gaps.
  std::vector<SceneObject*> badges;
  for (int tab = 0; SceneObject* badge =
                        scene.Find("Canvas/Windows/Upgrades/Panel/Tabs/Tab" + std::to_string(tab) + "/Badge");
       ++tab)
    badges.push_back(badge);
  // Copies the pointers, as the vector ends with this function. ActiveSelf reads the badge's own
  // switch, so the test works while the Upgrades window around it is closed.
  upgrades.applies = [badges] {
    return std::any_of(badges.begin(), badges.end(), [](const SceneObject* b) { return b->ActiveSelf(); });
  };
  DoneWhenOpened(scene, "Upgrades", upgrades.id);

  HintsManager::Hint golden;
  golden.id = "golden";
  golden.bubble = &MakeBubble(layer, "Golden", AboveBarSlot(2), "The golden printer", "gives merge objects");
  ButtonAnimation* pulse = ComponentAt<ButtonAnimation>(scene, "Canvas/BottomBar/GoldenPrinterButton");
  // Without the pulse component the hint never applies.
  golden.applies = [pulse] { return pulse && pulse->GetCanPlay(); };
  DoneWhenOpened(scene, "GoldenPrinter", golden.id);

  HintsManager::Hint merge;
  merge.id = "merge";
  // Shown over the merge board, so it lives in the window layer, above the board's card (but
  // outside any window, whose opening and closing would switch it).
  SceneObject& overWindows = ctx.windows ? *ctx.windows : layer;
  // Just under the board's card, clear of the counters and of the board itself.
  const SceneObject* board = scene.Find("Canvas/Windows/MergeBoard/Panel");
  const RectTransform* boardRect = board ? board->GetComponent<RectTransform>() : nullptr;
  // Both the panel and the bubble are placed by their centres, so the distance is half of each
  // plus a gap of 20. With the fallback height of 1400 that is 700 + 20 + 68 = 788.
  const float below = (boardRect ? boardRect->sizeDelta.y : 1400.0f) * 0.5f + 20.0f + kBubbleSize.y * 0.5f;
  merge.bubble = &MakeBubble(overWindows, "MergeHint", kit::Place::Centered(kBubbleSize, Vec2(0.0f, below)),
                             "Drag two twins together", "to merge them");
  merge.overWindow = "MergeBoard";
  merge.applies = [] { return IsShown("MergeBoard") && HasTwins(); };
  // The hint and its function are copied into the manager's list; the shared pointer lets every
  // copy use one starting count. -1 means that it has not been taken yet.
  auto mergesAtLaunch = std::make_shared<int64_t>(-1);
  merge.isDone = [mergesAtLaunch] {
    const StatisticsManager* stats = StatisticsManager::Instance;
    if (!stats) return false;
    // The count is taken at the first call that finds the statistics, not during the build, when
    // Instance may not be set. If it is 12 then, 12 > 12 is false and the hint stays; the next
    // merge makes it 13 and ends the hint. Merges counted before that do not matter.
    if (*mergesAtLaunch < 0) *mergesAtLaunch = stats->GetTotals().merges;
    return stats->GetTotals().merges > *mergesAtLaunch;
  };

  // The hints are copied here, so this must follow the last change to any of them.
  hints.Hints = {boost, upgrades, golden, merge};
}

void BuildPrinterDots(BuildContext& ctx) {
  Image& strip =
      kit::MakePanel(*ctx.canvas, "PrinterDots",
                     kit::Place::At(Vec2(0.5f, 1.0f), Vec2(100.0f, 48.0f), Vec2(0.0f, -(kAboveBar + 16.0f))),
                     Rgba(17, 27, 43, 200), 24.0f, true);
  strip.Owner().SetActive(false);
  // The component gets an object of its own because the strip starts switched off; it can then
  // keep working and show the strip when needed.
  SceneObject& holder = ctx.scene.CreateObject("PrinterDotsUI", ctx.named["Managers"]);
  PrinterDotsUI& dots = holder.AddComponent<PrinterDotsUI>();
  // The strip catches the taps that take the view to a printer.
  strip.Owner().AddComponent<TapAnswer>().OnTapAt = [&dots](Vec2 at) { dots.OnStripTap(at); };
  dots.Strip = &strip.Owner();
  dots.Camera = ctx.scene.Find("Main Camera");
  dots.Lit = kit::color::kAmber;
  // Cream at 40 percent opacity, so an unlit dot stays visible but fainter than the lit one.
  dots.Unlit = Color(kit::color::kCream.r, kit::color::kCream.g, kit::color::kCream.b, 0.4f);
}

nlohmann::json HintsState(const Scene&) {
  const HintsManager* hints = HintsManager::Instance;
  if (!hints) return nullptr;
  nlohmann::json list = nlohmann::json::array();
  for (const HintsManager::Hint& hint : hints->Hints)
    list.push_back({{"id", hint.id}, {"shown", hint.shown}, {"done", hint.done}});
  // Null when no hint is on screen, which the dump passes on as a JSON null.
  const HintsManager::Hint* visible = hints->Visible();
  return {{"enabled", hints->Enabled()},
          {"visible", visible ? nlohmann::json(visible->id) : nlohmann::json(nullptr)},
          {"hints", list}};
}

nlohmann::json PrinterDotsState(const Scene& scene) {
  const PrinterDotsUI* dots = scene.FindObjectOfType<PrinterDotsUI>();
  if (!dots) return nullptr;
  return {{"shown", dots->Strip && dots->Strip->ActiveSelf()},
          {"count", dots->Count()},
          {"current", dots->Current()}};
}

}  // namespace

// Has to run after the steps that make the booster, the bottom bar and the windows, because the
// hints find their buttons and badges by path. With no canvas it does nothing, and the dump then
// has neither of its two keys.
void BuildGuides(BuildContext& ctx) {
  if (!ctx.canvas) return;
  BuildPrinterDots(ctx);
  BuildHints(ctx);
  ctx.AddState("hints", HintsState);
  ctx.AddState("printerDots", PrinterDotsState);
}

}  // namespace sh

// The merge board: a window opened from the action bar's pulsing "Merge" button, with a
// grid of slots on its card, the tile template, and the page controls the board shows once
// the objects outgrow one page.
//
// Hierarchy, which the tiles' drag relies on: Canvas/Windows/MergeBoard/Panel/Slots/SlotN/Tile
// (tile, slot, slot holder, board panel).
#include <string>

#include "merge/ObjectMergerManager.h"
#include "merge/ObjectMergerManagerUI.h"
#include "merge/ObjectMergerSlotUI.h"
#include "merge/ObjectMergerUI.h"
#include "core/GameManager.h"
#include "platform/engine/Scene.h"
#include "scene/BuildContext.h"
#include "scene/UiKit.h"
#include "shell/Burst.h"
#include "shell/ButtonAnimation.h"
#include "shell/ScalePop.h"
#include "shell/QuietTaps.h"
#include "shell/Toast.h"
#include "shell/WindowObject.h"

namespace sh {
namespace {

constexpr int kColumns = 4;
constexpr int kRowsPerPage = 5;
constexpr float kPitch = 218.0f;
constexpr float kSlotSize = 196.0f;
constexpr float kTileSize = 170.0f;
constexpr float kBadgeSize = 58.0f;
constexpr float kPanelWidth = 960.0f;
constexpr float kSlotsTop = 172.0f;
constexpr float kFooterHeight = 150.0f;
constexpr float kPanelHeight = kSlotsTop + kRowsPerPage * kPitch + kFooterHeight;

ObjectTemplate SlotTemplate() {
  return {"Slot", [](SceneObject& root) {
            RectTransform& rect = root.AddComponent<RectTransform>();
            rect.sizeDelta = Vec2(kSlotSize);
            Image& well = root.AddComponent<Image>();
            well.color = kit::color::kTealDark;
            well.cornerRadius = kit::kRadius;
            // A slot receives touches so that a tile dropped on it finds it.
            well.raycastTarget = true;
            root.AddComponent<ObjectMergerSlotUI>();
          }};
}

// The tile's own image is the level's picture; the badge in its corner says the level.
ObjectTemplate TileTemplate() {
  return {"Tile", [](SceneObject& root) {
            root.AddComponent<RectTransform>().sizeDelta = Vec2(kTileSize);
            Image& picture = root.AddComponent<Image>();
            picture.preserveAspect = true;
            picture.raycastTarget = true;
            ObjectMergerUI& tile = root.AddComponent<ObjectMergerUI>();
            tile.image = &picture;
            const kit::Place badgePlace = kit::Place::At(Vec2(1.0f), Vec2(kBadgeSize), Vec2(6.0f, 6.0f));
            Image& badge = kit::MakePanel(root, "Level", badgePlace, kit::color::kAmber, kBadgeSize * 0.5f);
            tile.levelText = &kit::MakeText(badge.Owner(), "Text", kit::Place::Fill(), "1", kit::kSmallSize,
                                            kit::color::kInk, TextAlign::Center, true);
            // A merge pops the new tile and throws sparks around it.
            root.AddComponent<ScalePop>().peak = 0.25f;
            Burst& sparks = root.AddComponent<Burst>();
            sparks.color = kit::color::kGem;
            sparks.reach = 200.0f;
            sparks.sparkSize = 34.0f;
          }};
}

Button& MakePageButton(SceneObject& parent, const std::string& name, const std::string& label, Vec2 anchor) {
  kit::ButtonStyle style;
  style.face = kit::color::kAmber;
  style.label = label;
  style.labelSize = kit::kTitleSize;
  const Vec2 offset(anchor.x < 0.5f ? 30.0f : -30.0f, 0.0f);
  return *kit::MakeButton(parent, name, kit::Place::At(anchor, Vec2(150.0f, 104.0f), offset), style).button;
}

// Under the grid, in one strip: the hint line, or the page buttons around the page number
// once the board has more than one page.
void BuildFooter(SceneObject& panel, ObjectMergerManagerUI& board) {
  SceneObject& footer = kit::MakeUi(panel, "Footer", kit::Place::BottomStrip(kFooterHeight - 24.0f, 16.0f));
  board.HintText =
      &kit::MakeText(footer, "Hint", kit::Place::Fill(), "", kit::kSmallSize, kit::color::kCreamMuted);
  SceneObject& pages = kit::MakeUi(footer, "Pages", kit::Place::Fill());
  board.PageControls = &pages;
  board.PreviousPageButton = &MakePageButton(pages, "Previous", "<", Vec2(0.0f, 0.5f));
  board.NextPageButton = &MakePageButton(pages, "Next", ">", Vec2(1.0f, 0.5f));
  board.PageText = &kit::MakeText(pages, "Page", kit::Place::Fill(), "1 / 1", kit::kBodySize,
                                  kit::color::kCream, TextAlign::Center, true);
  pages.SetActive(false);
}

ObjectMergerManagerUI& BuildBoard(BuildContext& ctx, Button& openButton) {
  const kit::WindowFrame frame =
      kit::MakeWindow(ctx, "MergeBoard", "Merge Objects", Vec2(kPanelWidth, kPanelHeight), &openButton);
  ObjectMergerManagerUI& board = frame.root->AddComponent<ObjectMergerManagerUI>();
  board.MergeObjectUIPrefab = TileTemplate();
  board.SlotPrefab = SlotTemplate();
  board.Columns = kColumns;
  board.RowsPerPage = kRowsPerPage;
  board.SlotPitch = Vec2(kPitch);
  const Vec2 gridSize(kColumns * kPitch, kRowsPerPage * kPitch);
  board.SlotHolder =
      &kit::MakeUi(*frame.panel, "Slots", kit::Place::At(Vec2(0.5f, 0.0f), gridSize, Vec2(0, kSlotsTop)));
  board.EnsureSlots(static_cast<size_t>(board.SlotsPerPage()));
  BuildFooter(*frame.panel, board);
  return board;
}

// A tap on the board that moves nothing: a tile says what it is and what to do with it, an
// empty slot what fills it.
bool AnswerBoardTap(const Scene& scene, const UnansweredTap& tap) {
  for (const SceneObject* o = tap.target; o; o = o->Parent()) {
    if (const auto* tile = o->GetComponent<ObjectMergerUI>()) {
      const GameManager* game = GameManager::Instance;
      const PrinterObject* object = game ? game->GetObjectByIndex(tile->currentLevel - 1) : nullptr;
      const std::string name = object ? object->ObjectName : "This object";
      const ObjectMergerManager* merger = ObjectMergerManager::Instance;
      const bool top = merger && tile->currentLevel >= merger->GetMaxLevel();
      Toast::Say(scene, top ? name + ": the highest level there is"
                            : name + ", level " + std::to_string(tile->currentLevel) + ": drag it onto its twin");
      return true;
    }
    if (o->GetComponent<ObjectMergerSlotUI>()) {
      Toast::Say(scene, "An empty slot: prizes of the golden printer land here");
      return true;
    }
  }
  return false;
}

nlohmann::json BoardState(const Scene& scene) {
  const auto* board = scene.FindObjectOfType<ObjectMergerManagerUI>();
  if (!board) return nullptr;
  nlohmann::json tiles = nlohmann::json::array();
  for (const ObjectMergerSlotUI* slot : board->Slots) {
    const ObjectMergerUI* tile = slot->GetTile();
    tiles.push_back(tile ? nlohmann::json(tile->currentLevel) : nlohmann::json(nullptr));
  }
  return {{"tiles", tiles}, {"page", board->currentPage}, {"pages", board->GetPageCount()}};
}

}  // namespace

void BuildMerge(BuildContext& ctx) {
  const kit::IconButton open = kit::AddBarButton(ctx, "MergeButton", "merge", "Merge");
  ButtonAnimation& pulse = open.object->AddComponent<ButtonAnimation>();
  pulse.StillCue = &kit::MakeStillCue(*open.object);
  const ConfigNode curves = ctx.config["curves"];
  if (curves.Has("ButtonPulse")) pulse.PulseCurve = curves["ButtonPulse"].CurveValue();
  if (ObjectMergerManager* merger = ctx.scene.FindObjectOfType<ObjectMergerManager>())
    merger->OpenObjectsButton = &pulse;
  BuildBoard(ctx, *open.button);
  if (const auto quiet = ctx.named.find("QuietTaps"); quiet != ctx.named.end())
    if (QuietTaps* taps = quiet->second->GetComponent<QuietTaps>())
      taps->AddAnswer([&scene = ctx.scene](const UnansweredTap& tap) { return AnswerBoardTap(scene, tap); });
  ctx.AddState("mergeBoard", BoardState);
}

}  // namespace sh

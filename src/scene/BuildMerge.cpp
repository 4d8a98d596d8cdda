// The merge board: a window opened from the action bar's pulsing "Merge" button, with a
// grid of slots on its card, the tile template, and the page controls the board shows once
// the objects outgrow one page.
//
// Hierarchy, which the tiles' drag relies on: Canvas/Windows/MergeBoard/Panel/Slots/SlotN/Tile
// (tile, slot, slot holder, board panel).
#include <string>

#include "core/GameManager.h"
#include "merge/MergeLevelUpUI.h"
#include "merge/MergeOutlookUI.h"
#include "merge/ObjectMergerManager.h"
#include "merge/ObjectMergerManagerUI.h"
#include "merge/ObjectMergerSlotUI.h"
#include "merge/ObjectMergerUI.h"
#include "platform/engine/Scene.h"
#include "scene/BuildContext.h"
#include "scene/UiKit.h"
#include "shell/Burst.h"
#include "shell/ButtonAnimation.h"
#include "shell/QuietTaps.h"
#include "shell/ScalePop.h"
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
// Under the title, what merging leads to; the slots below it.
constexpr float kOutlookTop = 156.0f;
constexpr float kOutlookHeight = 150.0f;
constexpr float kSlotsTop = kOutlookTop + kOutlookHeight + 16.0f;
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

// The strip above the slots: the next object's picture in a well, its name, what it sells for
// and brings, and what makes it.
void BuildOutlook(SceneObject& root, SceneObject& panel) {
  Image& strip =
      kit::MakePanel(panel, "Next", kit::Place::TopStrip(kOutlookHeight, kOutlookTop, kit::kMargin + 8.0f),
                     kit::color::kTeal, kit::kRadius);
  SceneObject& card = strip.Owner();
  MergeOutlookUI& outlook = root.AddComponent<MergeOutlookUI>();
  const float well = kOutlookHeight - 24.0f;
  kit::MakePanel(card, "Well", kit::Place::At(Vec2(0.0f, 0.5f), Vec2(well), Vec2(12.0f, 0.0f)),
                 kit::color::kTealDark, well * 0.5f);
  Image& icon = kit::MakeIcon(card, "Icon",
                              kit::Place::At(Vec2(0.0f, 0.5f), Vec2(well - 20.0f), Vec2(22.0f, 0.0f)), "");
  icon.preserveAspect = true;
  outlook.icon = &icon;
  const float left = well + 36.0f;
  outlook.title = &kit::MakeText(card, "Title", kit::Place::Margins(left, 8.0f, 20.0f, 92.0f), "",
                                 kit::kBodySize, kit::color::kCream, TextAlign::Left, true);
  outlook.detail = &kit::MakeText(card, "Detail", kit::Place::Margins(left, 58.0f, 20.0f, 50.0f), "",
                                  kit::kSmallSize, kit::color::kCoin, TextAlign::Left);
  outlook.recipe = &kit::MakeText(card, "Recipe", kit::Place::Margins(left, 100.0f, 20.0f, 8.0f), "",
                                  kit::kSmallSize, kit::color::kCreamMuted, TextAlign::Left);
}

// The banner of a rise of the merge level, over every window (it goes by itself), and the layer the printers'
// bursts go to, over the workshop and under the windows.
void BuildLevelUpBanner(BuildContext& ctx) {
  SceneObject& bursts = kit::MakeUi(*ctx.canvas, "MergeBursts", kit::Place::Fill());
  SceneObject& holder = kit::MakeUi(*ctx.canvas, "MergeLevelUp", kit::Place::Fill());
  holder.AddComponent<kit::DrawOnTop>();
  MergeLevelUpUI& ui = holder.AddComponent<MergeLevelUpUI>();
  ui.burstLayer = &bursts;
  ui.incomeLine = ctx.scene.Find("Canvas/TopBar/Money/Income");
  // Low on the screen and deaf to touches, so the board under it stays in reach while it shows.
  Image& banner = kit::MakePanel(holder, "Banner",
                                 kit::Place::At(Vec2(0.5f, 1.0f), Vec2(980.0f, 300.0f), Vec2(0.0f, -250.0f)),
                                 kit::color::kNavyDeep, 44.0f);
  SceneObject& card = banner.Owner();
  kit::MakePanel(card, "Rim", kit::Place::Fill(6.0f), kit::color::kAmberDark, 40.0f);
  kit::MakePanel(card, "Face", kit::Place::Fill(12.0f), kit::color::kNavy, 36.0f);
  Image& icon =
      kit::MakeIcon(card, "Icon", kit::Place::At(Vec2(0.0f, 0.5f), Vec2(230.0f), Vec2(30.0f, 0.0f)), "");
  icon.preserveAspect = true;
  ui.icon = &icon;
  ui.title = &kit::MakeText(card, "Title", kit::Place::Margins(280.0f, 40.0f, 30.0f, 160.0f), "",
                            kit::kTitleSize - 8.0f, kit::color::kCoin, TextAlign::Left, true);
  ui.detail = &kit::MakeText(card, "Detail", kit::Place::Margins(280.0f, 150.0f, 30.0f, 40.0f), "",
                             kit::kBodySize - 4.0f, kit::color::kCream, TextAlign::Left);
  card.AddComponent<ScalePop>().peak = 0.08f;
  Burst& sparks = card.AddComponent<Burst>();
  sparks.color = kit::color::kCoin;
  sparks.reach = 420.0f;
  sparks.sparks = 20;
  sparks.sparkSize = 32.0f;
  card.SetActive(false);
  ui.banner = &card;
  ctx.AddState("mergeLevelUp", [](const Scene& scene) {
    const auto* shown = scene.FindObjectOfType<MergeLevelUpUI>();
    if (!shown) return nlohmann::json(nullptr);
    return nlohmann::json{{"banner", shown->BannerShown()},
                          {"title", shown->title ? shown->title->text : ""},
                          {"detail", shown->detail ? shown->detail->text : ""},
                          {"burstsPending", shown->BurstsPending()},
                          {"bursts", shown->BurstsPlayed()}};
  });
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
  BuildOutlook(*frame.root, *frame.panel);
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
      Toast::Say(scene,
                 top ? name + ": the highest level there is"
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
  nlohmann::json next = nullptr;
  if (const auto* outlook = scene.FindObjectOfType<MergeOutlookUI>())
    next = {{"title", outlook->title ? outlook->title->text : ""},
            {"detail", outlook->detail ? outlook->detail->text : ""},
            {"recipe", outlook->recipe ? outlook->recipe->text : ""}};
  return {{"tiles", tiles}, {"page", board->currentPage}, {"pages", board->GetPageCount()}, {"next", next}};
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
  BuildLevelUpBanner(ctx);
  if (const auto quiet = ctx.named.find("QuietTaps"); quiet != ctx.named.end())
    if (QuietTaps* taps = quiet->second->GetComponent<QuietTaps>())
      taps->AddAnswer([&scene = ctx.scene](const UnansweredTap& tap) { return AnswerBoardTap(scene, tap); });
  ctx.AddState("mergeBoard", BoardState);
}

}  // namespace sh

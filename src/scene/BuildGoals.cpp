// Milestones and the gem shop: their definitions from assets/game.json, the manager that keeps
// them in goals.json, the two buttons under the boost that open their windows, and the windows.
#include <set>
#include <string>

#include "core/GameManager.h"
#include "goals/GoalsManager.h"
#include "goals/GoalsWindowsUI.h"
#include "platform/engine/Scene.h"
#include "scene/BuildContext.h"
#include "scene/UiKit.h"
#include "shell/RefusedTap.h"
#include "shell/Shake.h"
#include "shell/WindowObject.h"

namespace sh {
namespace {

// Turns two lists of the game config into the data of a GoalsManager and into the screens that
// show it. BuildGoals keeps a fixed order: it reads and checks the lists, makes the side buttons,
// then builds each window with its button as the opener. The builders create rows and texts mostly
// blank and hand pointers to them to the window components, which own the changing content. A
// row's button passes its window nothing but a row index. The two state functions look up the
// manager and the windows afresh at each dump, so they hold no pointers from the build.
constexpr float kGoalsPanelWidth = 960.0f;
constexpr float kGoalsBodyTop = 150.0f;
constexpr float kGoalsLineHeight = 56.0f;
constexpr float kGoalsRowSpacing = 14.0f;
constexpr float kGoalsPagerHeight = 124.0f;
// The milestones window has this fixed number of row objects and pages through a longer list,
// while the shop makes one row per item and has no pages.
constexpr int kMilestoneRows = 6;
// The places in MakeMilestoneRow are laid out for this height: the title takes 10 to 58, the task
// 58 to 98 and the bar 108 to 164, which leaves 20 below. A smaller value squeezes the bar first,
// as its top is fixed and its bottom is measured from the row's end.
constexpr float kMilestoneRowHeight = 184.0f;
constexpr float kShopRowHeight = 176.0f;
constexpr float kActionWidth = 220.0f;
// The side buttons stand under the boost on the right edge, clear of the hints and the crate.
constexpr float kSideButton = 168.0f;
constexpr float kSideTop = 650.0f;

// [SECTION] The data

std::string ReadGoalId(const ConfigNode& item, std::set<std::string>& seen) {
  const std::string id = item["id"].String();
  // The limit counts bytes, not characters, so an id with accented letters reaches it sooner. The
  // 64 in the message is plain text and does not follow the constant.
  if (id.size() > GoalsState::kMaxIdBytes) item["id"].Fail("expected at most 64 bytes");
  // The set belongs to one list, so an id must be unique among the milestones or among the shop
  // items, but a milestone and a shop item may share one.
  if (!seen.insert(id).second) item["id"].Fail("expected an id used once");
  return id;
}

// Reads every milestone in file order and reports the first bad value at its own node. The game
// manager may be null; then an upgrade's name is taken without checking that such an upgrade
// exists.
std::vector<MilestoneDefinition> ReadMilestones(const ConfigNode& list, const GameManager* game) {
  std::vector<MilestoneDefinition> milestones;
  std::set<std::string> seen;
  for (const ConfigNode& item : list.Items()) {
    MilestoneDefinition m;
    m.id = ReadGoalId(item, seen);
    m.title = item["title"].String();
    const auto kind = GoalKindFromName(item["kind"].String());
    // Fail must not return here, as the next line reads the optional's value without another test.
    if (!kind) item["kind"].Fail("expected a kind of milestone (sales, moneyEarned, upgradeLevel, ...)");
    m.kind = *kind;
    // Only this kind names an upgrade. For the other kinds the field stays empty and an "upgrade"
    // key in the data is not looked at.
    if (m.kind == GoalKind::UpgradeLevel) {
      m.upgrade = item["upgrade"].String();
      if (game && !game->GetPrinterUpgradeByName(m.upgrade))
        item["upgrade"].Fail("expected an upgrade's name");
    }
    // The lower bound keeps a target above zero, so a milestone cannot ask for nothing, and the
    // upper one keeps it a finite double.
    m.target = item["target"].Number(1e-9, 1e300);
    // Zero gems are allowed for a milestone, whereas a shop item must cost at least one.
    m.gems = item["gems"].Int(0, 1'000'000);
    milestones.push_back(std::move(m));
  }
  // Checked once the whole list is read; a list of exactly kMaxIds entries still passes.
  if (milestones.size() > GoalsState::kMaxIds) list.Fail("expected at most 512 milestones");
  return milestones;
}

std::vector<ShopItemDefinition> ReadShop(const ConfigNode& list, const GameManager* game) {
  std::vector<ShopItemDefinition> items;
  std::set<std::string> seen;
  // The highest merge level an item may give is the number of available objects. With no game
  // manager, or with an empty object list, the range below shrinks to 1..1 and stays valid instead
  // of turning into 1..0.
  const int objects = game ? static_cast<int>(game->AvailableObjects.size()) : 1;
  for (const ConfigNode& entry : list.Items()) {
    ShopItemDefinition item;
    item.id = ReadGoalId(entry, seen);
    item.title = entry["title"].String();
    const auto kind = ShopItemKindFromName(entry["kind"].String());
    if (!kind) entry["kind"].Fail("expected timeWarp, mergeObject, goldenPrinterNow or turbo");
    item.kind = *kind;
    item.gems = entry["gems"].Int(1, 1'000'000);
    // From one minute (1/60 hour) to 30 days (720 hours). Like the level, factor and minutes
    // below, it is read just for the kind that uses it and keeps its default for the others.
    if (item.kind == ShopItemKind::TimeWarp) item.hours = entry["hours"].Number(1.0 / 60.0, 24.0 * 30.0);
    if (item.kind == ShopItemKind::MergeObject) item.level = entry["level"].Int(1, std::max(objects, 1));
    if (item.kind == ShopItemKind::Turbo) {
      item.factor = static_cast<float>(entry["factor"].Number(1.0, GoalsState::kMaxTurboFactor));
      // From half a minute to one day (1440 minutes).
      item.minutes = entry["minutes"].Number(0.5, 24.0 * 60.0);
    }
    items.push_back(std::move(item));
  }
  return items;
}

// [SECTION] The milestones window

MilestonesWindowUI::Row MakeMilestoneRow(SceneObject& rows, MilestonesWindowUI& window, size_t index) {
  const float h = kMilestoneRowHeight;
  SceneObject& root = rows.GetScene().CreateObject("Row" + std::to_string(index), &rows);
  const kit::RowCard look = kit::MakeRowCard(root, h, 36.0f, 18.0f, 0.12f, "");
  look.icon->preserveAspect = true;
  MilestonesWindowUI::Row row;
  row.object = &root;
  row.icon = look.icon;
  // For a height of 184 the texts start at 188, right of the icon. On the other side 260 is kept
  // free: the 220 wide button, its 20 inset from the edge and a 20 gap.
  const float left = h - 36.0f + 40.0f;
  const float right = kActionWidth + 40.0f;
  row.title = &kit::MakeText(root, "Title", kit::Place::Margins(left, 10.0f, right, h - 58.0f), "",
                             kit::kBodySize, kit::color::kCream, TextAlign::Left, true);
  row.task = &kit::MakeText(root, "Task", kit::Place::Margins(left, 58.0f, right, h - 98.0f), "",
                            kit::kSmallSize, kit::color::kCreamMuted, TextAlign::Left);
  Image& track = kit::MakePanel(root, "Bar", kit::Place::Margins(left, 108.0f, right, 20.0f),
                                kit::color::kTealDark, 28.0f);
  // The fill is inset by 6 and its corner radius is 6 less than the track's (28 to 22), so both
  // outlines stay parallel around the corners.
  Image& fill = kit::MakePanel(track.Owner(), "Fill", kit::Place::Fill(6.0f), kit::color::kAmber, 22.0f);
  // A horizontal fill lets the bar show a part of its width without resizing the panel.
  fill.fillMethod = FillMethod::Horizontal;
  row.barFill = &fill;
  row.progress = &kit::MakeText(track.Owner(), "Progress", kit::Place::Fill(), "", kit::kSmallSize - 2.0f,
                                kit::color::kCream, TextAlign::Center, true);

  kit::ButtonStyle style;
  style.face = kit::color::kGreen;
  style.radius = 30.0f;
  const kit::IconButton claim = kit::MakeButton(
      root, "Claim", kit::Place::At(Vec2(1.0f, 0.5f), Vec2(kActionWidth, h - 40.0f), Vec2(-20.0f, 0.0f)),
      style);
  row.claim = claim.button;
  row.claimFace = claim.face;
  kit::MakeIcon(*claim.object, "Gem", kit::Place::At(Vec2(0.5f, 0.0f), Vec2(52.0f), Vec2(-40.0f, 14.0f)),
                "gem");
  row.reward = &kit::MakeText(*claim.object, "Reward",
                              kit::Place::At(Vec2(0.5f, 0.0f), Vec2(100.0f, 52.0f), Vec2(30.0f, 14.0f)), "",
                              kit::kBodySize, kit::color::kCream, TextAlign::Left, true);
  row.claimLabel = &kit::MakeText(*claim.object, "Label", kit::Place::BottomStrip(48.0f, 12.0f, 8.0f),
                                  "Claim", kit::kSmallSize, kit::color::kCream, TextAlign::Center, true);
  // The listener keeps the index, not a reference to the row: the row is returned by value and
  // then moved into window.rows, which may reallocate as it grows. The index must therefore equal
  // the row's position in that vector. The window is held by reference and must live as long as
  // its buttons.
  claim.button->onClick.AddListener([&window, index] { window.OnClaimTap(index); });
  // A refused tap takes its own path to the window, with the same row index, so it never arrives
  // as a claim.
  claim.object->AddComponent<RefusedTap>().OnRefused.AddListener(
      [&window, index] { window.OnRefused(index); });
  return row;
}

Button& MakeGoalsPageButton(SceneObject& parent, const std::string& name, const std::string& label,
                            Vec2 anchor) {
  kit::ButtonStyle style;
  style.face = kit::color::kAmber;
  style.label = label;
  style.labelSize = kit::kTitleSize;
  // Pushes the button inwards from the edge it is anchored to: an anchor x of 0 gives +30, an
  // anchor x of 1 gives -30.
  const Vec2 offset(anchor.x < 0.5f ? 30.0f : -30.0f, 0.0f);
  return *kit::MakeButton(parent, name, kit::Place::At(anchor, Vec2(150.0f, 110.0f), offset), style).button;
}

Text& MakeGoalsStatus(SceneObject& panel, const std::string& name, const kit::Place& place) {
  Text& status =
      kit::MakeText(panel, name, place, "", kit::kSmallSize, kit::color::kCoin, TextAlign::Center, true);
  // Shake sits on the text's own object, so the message can be shaken while the rest of the panel
  // stands still.
  status.Owner().AddComponent<Shake>();
  return status;
}

void BuildMilestonesWindow(BuildContext& ctx, Button& openButton) {
  // Six rows of 184 + 14 make 1188. This counts a spacing after the last row too, which becomes
  // the gap above the status line.
  const float rowsHeight = kMilestoneRows * (kMilestoneRowHeight + kGoalsRowSpacing);
  // Adds up the strips placed below, from top to bottom: 150 + 56 + 1188 + 56 + 124 = 1574, plus
  // the bottom margin. A new strip needs its height added here as well as in the offsets of those
  // beneath it.
  const float panelHeight =
      kGoalsBodyTop + kGoalsLineHeight + rowsHeight + kGoalsLineHeight + kGoalsPagerHeight + kit::kMargin;
  const kit::WindowFrame frame =
      kit::MakeWindow(ctx, "Milestones", "Milestones", Vec2(kGoalsPanelWidth, panelHeight), &openButton);
  MilestonesWindowUI& window = frame.root->AddComponent<MilestonesWindowUI>();
  window.claimableFace = kit::color::kGreen;
  window.waitingFace = Rgba(168, 170, 176);
  window.barColor = kit::color::kAmber;
  window.doneBarColor = kit::color::kGreen;
  SceneObject& panel = *frame.panel;
  window.summary =
      &kit::MakeText(panel, "Summary", kit::Place::TopStrip(kGoalsLineHeight, kGoalsBodyTop, kit::kMargin),
                     "", kit::kSmallSize, kit::color::kCreamMuted, TextAlign::Center);
  SceneObject& rows = kit::MakeUi(
      panel, "Rows", kit::Place::TopStrip(rowsHeight, kGoalsBodyTop + kGoalsLineHeight, kit::kMargin));
  rows.AddComponent<kit::LayoutStack>().spacing = kGoalsRowSpacing;
  // Rows are appended in index order, which is what makes the index held by each row's listeners
  // match its place in the vector.
  for (size_t i = 0; i < kMilestoneRows; ++i) window.rows.push_back(MakeMilestoneRow(rows, window, i));
  window.status = &MakeGoalsStatus(
      panel, "Status",
      kit::Place::TopStrip(kGoalsLineHeight, kGoalsBodyTop + kGoalsLineHeight + rowsHeight, kit::kMargin));
  // The strip is 124 - 14 = 110 tall, the height of the page buttons, and the 14 left over
  // separates it from the status line.
  SceneObject& pages = kit::MakeUi(
      panel, "Pages", kit::Place::BottomStrip(kGoalsPagerHeight - 14.0f, kit::kMargin, kit::kMargin));
  window.pager = &pages;
  window.previous = &MakeGoalsPageButton(pages, "Previous", "<", Vec2(0.0f, 0.5f));
  window.next = &MakeGoalsPageButton(pages, "Next", ">", Vec2(1.0f, 0.5f));
  window.pageText = &kit::MakeText(pages, "Page", kit::Place::Fill(), "1 / 1", kit::kBodySize,
                                   kit::color::kCream, TextAlign::Center, true);
}

// [SECTION] The shop window

GemShopWindowUI::Row MakeShopRow(SceneObject& rows, GemShopWindowUI& window, size_t index) {
  const float h = kShopRowHeight;
  SceneObject& root = rows.GetScene().CreateObject("Item" + std::to_string(index), &rows);
  const kit::RowCard look = kit::MakeRowCard(root, h, 36.0f, 18.0f, 0.12f, "");
  look.icon->preserveAspect = true;
  GemShopWindowUI::Row row;
  row.object = &root;
  row.icon = look.icon;
  // The same columns as a milestone row; with a height of 176 the texts start at 180.
  const float left = h - 36.0f + 40.0f;
  const float right = kActionWidth + 40.0f;
  row.title = &kit::MakeText(root, "Title", kit::Place::Margins(left, 22.0f, right, h - 78.0f), "",
                             kit::kBodySize, kit::color::kCream, TextAlign::Left, true);
  row.gives = &kit::MakeText(root, "Gives", kit::Place::Margins(left, 86.0f, right, 24.0f), "",
                             kit::kSmallSize, kit::color::kCoin, TextAlign::Left);
  kit::ButtonStyle style;
  style.face = kit::color::kGreen;
  style.radius = 30.0f;
  const kit::IconButton buy = kit::MakeButton(
      root, "Buy", kit::Place::At(Vec2(1.0f, 0.5f), Vec2(kActionWidth, h - 40.0f), Vec2(-20.0f, 0.0f)),
      style);
  row.buy = buy.button;
  row.buyFace = buy.face;
  kit::MakeIcon(*buy.object, "Gem", kit::Place::At(Vec2(0.0f, 0.5f), Vec2(64.0f), Vec2(26.0f, 0.0f)), "gem");
  row.price = &kit::MakeText(*buy.object, "Price", kit::Place::Margins(96.0f, 0.0f, 16.0f, 0.0f), "",
                             kit::kBodySize + 4.0f, kit::color::kCream, TextAlign::Center, true);
  // A tap on a row's button calls Ask and buys nothing by itself; the confirm card has its own Buy
  // button for that step.
  buy.button->onClick.AddListener([&window, index] { window.Ask(index); });
  return row;
}

// Builds the card that asks before gems are spent. It covers the panel from `top` down to the
// margin, over the balance, the items and the status, and leaves the title free. Neither button
// gets a listener here: the window receives their pointers and has to connect them itself.
void BuildConfirm(SceneObject& panel, GemShopWindowUI& window, float top) {
  // The last argument makes the panel take touches, so a tap beside the card's buttons does not
  // fall through to a Buy button in the list underneath. An alpha of 248 out of 255 hides that
  // list almost fully.
  Image& card =
      kit::MakePanel(panel, "Confirm", kit::Place::Margins(kit::kMargin, top, kit::kMargin, kit::kMargin),
                     Rgba(17, 27, 43, 248), 36.0f, true);
  SceneObject& confirm = card.Owner();
  window.confirm = &confirm;
  window.confirmTitle = &kit::MakeText(confirm, "Title", kit::Place::TopStrip(120.0f, 120.0f, 40.0f), "",
                                       kit::kBodySize, kit::color::kCream, TextAlign::Center, true);
  window.confirmGives = &kit::MakeText(confirm, "Gives", kit::Place::TopStrip(80.0f, 250.0f, 40.0f), "",
                                       kit::kBodySize, kit::color::kCoin, TextAlign::Center);
  kit::ButtonStyle yes;
  yes.face = kit::color::kGreen;
  yes.label = "Buy";
  yes.labelColor = kit::color::kCream;
  // The two buttons are 320 wide with centres 180 left and right of the middle, which leaves 40
  // between them.
  window.confirmBuy =
      kit::MakeButton(confirm, "Buy",
                      kit::Place::At(Vec2(0.5f, 0.0f), Vec2(320.0f, 140.0f), Vec2(-180.0f, 400.0f)), yes)
          .button;
  kit::ButtonStyle no;
  no.face = kit::color::kTeal;
  no.label = "Cancel";
  no.labelColor = kit::color::kCream;
  window.confirmCancel =
      kit::MakeButton(confirm, "Cancel",
                      kit::Place::At(Vec2(0.5f, 0.0f), Vec2(320.0f, 140.0f), Vec2(180.0f, 400.0f)), no)
          .button;
  // The card starts hidden, so the window opens on the list of items.
  confirm.SetActive(false);
}

void BuildShopWindow(BuildContext& ctx, Button& openButton, size_t items) {
  // An empty shop still keeps the space of one row, although the loop below then makes none.
  const float rowsHeight =
      static_cast<float>(std::max<size_t>(items, 1)) * (kShopRowHeight + kGoalsRowSpacing);
  // The panel grows by 190 per item: three items need 150 + 56 + 570 + 56 = 832 plus the margin.
  // The floor of 760 keeps room for the confirm card in a short shop, as its buttons end at 150 +
  // 400 + 140 = 690.
  const float panelHeight =
      std::max(kGoalsBodyTop + kGoalsLineHeight + rowsHeight + kGoalsLineHeight + kit::kMargin, 760.0f);
  const kit::WindowFrame frame =
      kit::MakeWindow(ctx, "GemShop", "Gem Shop", Vec2(kGoalsPanelWidth, panelHeight), &openButton);
  GemShopWindowUI& window = frame.root->AddComponent<GemShopWindowUI>();
  window.buyableFace = kit::color::kGreen;
  window.unavailableFace = Rgba(168, 170, 176);
  SceneObject& panel = *frame.panel;
  window.balance =
      &kit::MakeText(panel, "Balance", kit::Place::TopStrip(kGoalsLineHeight, kGoalsBodyTop, kit::kMargin),
                     "", kit::kSmallSize, kit::color::kGem, TextAlign::Center, true);
  SceneObject& rows = kit::MakeUi(
      panel, "Items", kit::Place::TopStrip(rowsHeight, kGoalsBodyTop + kGoalsLineHeight, kit::kMargin));
  rows.AddComponent<kit::LayoutStack>().spacing = kGoalsRowSpacing;
  // Row i stands for item i of the manager's list, so the rows match the list as it was when the
  // window was built; an item added afterwards would have no row.
  for (size_t i = 0; i < items; ++i) window.rows.push_back(MakeShopRow(rows, window, i));
  window.status = &MakeGoalsStatus(
      panel, "Status",
      kit::Place::TopStrip(kGoalsLineHeight, kGoalsBodyTop + kGoalsLineHeight + rowsHeight, kit::kMargin));
  BuildConfirm(panel, window, kGoalsBodyTop);
}

// [SECTION] The buttons under the boost

kit::IconButton MakeSideButton(SceneObject& bar, const std::string& name, const std::string& icon,
                               const std::string& label) {
  kit::ButtonStyle style;
  style.face = kit::color::kTeal;
  style.icon = icon;
  style.label = label;
  style.labelColor = kit::color::kCream;
  style.labelSize = kit::kSmallSize;
  style.radius = 34.0f;
  // Just the height is given, 168 + 8 = 176; the stack on the side bar sets the vertical position.
  return kit::MakeButton(bar, name, kit::Place::TopStrip(kSideButton + 8.0f), style);
}

// [SECTION] The state

nlohmann::json MilestonesState(const Scene& scene) {
  const auto* goals = scene.FindObjectOfType<GoalsManager>();
  if (!goals) return nullptr;
  // The facts are taken once before the loop, so the progress of all milestones in one dump is
  // measured against the same moment.
  const GoalFacts facts = goals->Facts();
  nlohmann::json list = nlohmann::json::array();
  for (const MilestoneDefinition* m : goals->Listed())
    list.push_back({{"id", m->id},
                    {"title", m->title},
                    {"task", goals->TaskOf(*m)},
                    {"progress", ProgressOf(*m, facts)},
                    {"target", m->target},
                    {"gems", m->gems},
                    {"claimable", goals->IsClaimable(*m)},
                    {"claimed", goals->IsClaimed(*m)}});
  const GoalsState& s = goals->State();
  nlohmann::json window = nullptr;
  if (const auto* shown = scene.FindObjectOfType<MilestonesWindowUI>()) {
    nlohmann::json rows = nlohmann::json::array();
    for (const MilestonesWindowUI::Row& row : shown->rows)
      if (!row.id.empty()) rows.push_back(row.id);
    window = {{"page", shown->page},
              {"pages", shown->PageCount()},
              {"summary", shown->summary ? shown->summary->text : ""},
              {"status", shown->status ? shown->status->text : ""},
              {"rows", rows}};
  }
  return {{"claimable", goals->ClaimableCount()},
          {"list", list},
          {"counts",
           {{"dailyClaims", s.dailyClaims},
            {"streak", s.streak},
            {"bestStreak", s.bestStreak},
            {"goldenPrizes", s.goldenPrizes},
            {"boostTaps", s.boostTaps},
            {"shopPurchases", s.shopPurchases},
            {"daysPlayed", s.daysPlayed}}},
          {"window", window}};
}

// Reports null without a manager. Otherwise each item tells apart whether the offer is available
// and whether the player can pay for it, since either can hold without the other.
nlohmann::json ShopState(const Scene& scene) {
  const auto* goals = scene.FindObjectOfType<GoalsManager>();
  if (!goals) return nullptr;
  nlohmann::json items = nlohmann::json::array();
  for (const ShopItemDefinition& item : goals->ShopItems) {
    const GoalsManager::Offer offer = goals->OfferOf(item);
    // An item with no entry in the map has not been bought, and is reported as 0 rather than left
    // out.
    const auto bought = goals->State().bought.find(item.id);
    items.push_back({{"id", item.id},
                     {"title", item.title},
                     {"gems", item.gems},
                     {"gives", offer.gives},
                     {"available", offer.available},
                     {"affordable", goals->CanAfford(item)},
                     {"bought", bought == goals->State().bought.end() ? 0 : bought->second}});
  }
  nlohmann::json window = nullptr;
  if (const auto* shown = scene.FindObjectOfType<GemShopWindowUI>())
    window = {
        {"balance", shown->balance ? shown->balance->text : ""},
        {"status", shown->status ? shown->status->text : ""},
        {"confirm", shown->Pending().empty() ? nlohmann::json(nullptr) : nlohmann::json(shown->Pending())}};
  return {{"items", items},
          {"turbo", {{"secondsLeft", goals->State().turboSeconds}, {"factor", goals->State().turboFactor}}},
          {"window", window}};
}

}  // namespace

// Needs the canvas from the shell build, and should run after the game manager exists, because the
// checks on upgrade names and merge levels depend on finding it.
void BuildGoals(BuildContext& ctx) {
  const ConfigNode root = ctx.config.Root();
  const GameManager* game = ctx.scene.FindObjectOfType<GameManager>();
  // A reference into the map, so an object created here is also stored under "Managers" for later
  // steps; BuildPrinterDots uses the same entry.
  SceneObject*& managers = ctx.named["Managers"];
  if (!managers) managers = &ctx.scene.CreateObject("Managers");
  GoalsManager& goals = ctx.scene.CreateObject("GoalsManager", managers).AddComponent<GoalsManager>();
  // A missing key is no error and leaves the list empty. Both lists must be filled before the
  // windows are built, as the shop takes its number of rows from ShopItems.
  if (root.Has("milestones")) goals.Milestones = ReadMilestones(root["milestones"], game);
  if (root.Has("gemShop")) goals.ShopItems = ReadShop(root["gemShop"], game);

  // The bar is 2 * 168 + 60 = 396 tall, enough for two buttons of 176 with 28 between them (380).
  // A third button needs a taller bar.
  SceneObject& bar =
      kit::MakeUi(*ctx.canvas, "SideBar",
                  kit::Place::At(Vec2(1.0f, 0.0f), Vec2(kSideButton, 2.0f * kSideButton + 60.0f),
                                 Vec2(-44.0f, kSideTop)));
  bar.AddComponent<kit::LayoutStack>().spacing = 28.0f;
  const kit::IconButton milestones = MakeSideButton(bar, "GoalsButton", "milestones", "Goals");
  const kit::Badge badge = kit::MakeBadge(*milestones.object);
  // The counter component sits on the button, not on the badge, so it stays on an active object
  // while the badge is switched off.
  MilestonesBadgeUI& count = milestones.object->AddComponent<MilestonesBadgeUI>();
  count.badge = badge.object;
  count.count = badge.count;
  badge.object->SetActive(false);
  const kit::IconButton shop = MakeSideButton(bar, "ShopButton", "shop", "Shop");

  // Each window takes its opener as an argument, so the side buttons have to exist by now.
  BuildMilestonesWindow(ctx, *milestones.button);
  BuildShopWindow(ctx, *shop.button, goals.ShopItems.size());
  ctx.AddState("milestones", MilestonesState);
  ctx.AddState("gemShop", ShopState);
}

}  // namespace sh

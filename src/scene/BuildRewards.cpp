// The timed rewards: the time and reminder managers, the golden printer with its window and
// pulsing bar button, the daily reward with its tile window and claimed-reward window, and
// the offline-earnings window.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "platform/engine/Scene.h"
#include "rewards/DailyReward.h"
#include "rewards/DailyRewardButtonUI.h"
#include "rewards/DailyRewardObjectUI.h"
#include "rewards/DailyRewardUI.h"
#include "rewards/DailyRewardWindowUI.h"
#include "rewards/GoldenPrinterManager.h"
#include "rewards/GoldenPrinterUI.h"
#include "rewards/NotificationsManager.h"
#include "rewards/OfflineEarningsUI.h"
#include "rewards/TimeManager.h"
#include "scene/BuildContext.h"
#include "scene/UiKit.h"
#include "shell/ButtonAnimation.h"
#include "shell/RefusedTap.h"
#include "shell/Toast.h"
#include "shell/WindowObject.h"

namespace sh {
namespace {

// [SECTION] Data

constexpr size_t kDaysInCycle = 7;

// Pairs of a config name and the value it stands for. An initializer_list copies as a view of the
// same array, so passing one by value to Choose is sound as long as the named list in the caller
// outlives the call, as it does in ReadDailyReward.
template <class T>
using Choices = std::initializer_list<std::pair<const char*, T>>;

// The value whose name the field holds, or a message naming the field.
template <class T>
T Choose(const ConfigNode& node, Choices<T> choices, const char* expected) {
  // The match is exact, case included: "coins" does not match "Coins". The list is walked in
  // order, so the first of two equal names would win.
  const std::string text = node.String();
  for (const auto& [name, value] : choices)
    if (text == name) return value;
  // No return follows, so this function relies on Fail never coming back to its caller.
  node.Fail(expected);
}

// Turns one config entry into a reward. An entry with day "Day3", type "Gems" and amount 25 gives
// Day::Day3, DailyRewardType::Gems and 25; a name outside the two tables or an amount out of range
// is reported against that field's own node.
DailyRewardObject ReadDailyReward(const ConfigNode& node) {
  using Day = DailyRewardDays;
  const Choices<Day> days = {{"Day1", Day::Day1}, {"Day2", Day::Day2}, {"Day3", Day::Day3},
                             {"Day4", Day::Day4}, {"Day5", Day::Day5}, {"Day6", Day::Day6},
                             {"Day7", Day::Day7}};
  const Choices<DailyRewardType> types = {{"Coins", DailyRewardType::Coins}, {"Gems", DailyRewardType::Gems}};
  DailyRewardObject reward;
  reward.RewardDay = Choose(node["day"], days, "expected one of Day1 to Day7");
  reward.RewardType = Choose(node["type"], types, "expected Coins or Gems");
  // The bounds passed are 1 and 1,000,000,000: a day without a prize cannot be configured, and the
  // top still fits a 32-bit signed integer.
  reward.Amount = node["amount"].Int(1, 1'000'000'000);
  return reward;
}

// Keeps the rewards in config order. That order matters later: BuildTiles makes one tile per
// reward by position, so entry 0 belongs to the first tile.
std::vector<DailyRewardObject> ReadDailyRewards(const ConfigNode& node) {
  // The count is checked before an entry is read, so a list of the wrong length is reported as
  // such and not as a fault in one of its days.
  if (node.Size() != kDaysInCycle) node.Fail("expected seven rewards, one per day of the cycle");
  std::vector<DailyRewardObject> rewards;
  for (const ConfigNode& item : node.Items()) rewards.push_back(ReadDailyReward(item));
  return rewards;
}

// Falls back to a flat curve at 1 when the config has no "ButtonPulse", so the button animation
// has a curve to sample either way.
Curve PulseCurve(const BuildContext& ctx) {
  const ConfigNode curves = ctx.config["curves"];
  return curves.Has("ButtonPulse") ? curves["ButtonPulse"].CurveValue() : Curve::Constant(1.0f);
}

// Finds the parent of the manager objects in three steps: the context's table, then the scene,
// then a new object. The local is a reference to the table's pointer, so whatever is found or
// created is stored there, and the next call, or another builder that looks up "Managers", gets
// the same object.
SceneObject& Managers(BuildContext& ctx) {
  SceneObject*& managers = ctx.named["Managers"];
  if (!managers) managers = ctx.scene.Find("Managers");
  if (!managers) managers = &ctx.scene.CreateObject("Managers");
  return *managers;
}

// Creates a child of Managers, records it in ctx.named under the same name and puts the component
// on it. The returned reference points into the scene, which is what lets the window builders
// store their own pieces in the manager afterwards.
template <class T>
T& AddManager(BuildContext& ctx, const std::string& name) {
  SceneObject& object = ctx.scene.CreateObject(name, &Managers(ctx));
  ctx.named[name] = &object;
  return object.AddComponent<T>();
}

// The core build names the coin and gem with pictures that carry no pixels; the prizes
// show them, so they are painted here unless someone painted them already.
void PaintCurrencyIcons(BuildContext& ctx) {
  GameManager* game = ctx.scene.FindObjectOfType<GameManager>();
  // Without a GameManager there is no icon list to paint, so the step is skipped and not treated
  // as an error.
  if (!game) return;
  for (PicturePtr& icon : game->Icons)
    if (icon && !icon->Drawn()) icon = kit::Icon(icon->name);
}

// [SECTION] Pieces shared by the windows

// A round well with an icon in it.
Image& MakeIconWell(SceneObject& parent, const std::string& name, const kit::Place& place,
                    const std::string& icon, Color well = kit::color::kTealDark) {
  // A corner radius of half the width makes a square place a disc, and the icon is inset by 14% of
  // the width. For the 304-unit hero well that is a radius of 152 and an inset of about 42.6. The
  // place must have a real width in size.x, not one stretched between anchors. The image returned
  // is the icon, not the disc.
  Image& disc = kit::MakePanel(parent, name, place, well, place.size.x * 0.5f);
  return kit::MakeIcon(disc.Owner(), "Icon", kit::Place::Fill(place.size.x * 0.14f), icon);
}

// A wide button at the bottom of a window's body that closes the window.
void MakeDismissButton(const kit::WindowFrame& frame, const std::string& label) {
  kit::ButtonStyle style;
  style.face = kit::color::kGreen;
  style.label = label;
  style.labelColor = kit::color::kCream;
  const kit::IconButton ok = kit::MakeButton(
      *frame.body, "Ok", kit::Place::At(Vec2(0.5f, 1.0f), Vec2(420.0f, 132.0f), Vec2(0, -24)), style);
  // The pointer is copied out because the listener outlives the frame, which is a local of the
  // calling builder.
  WindowObject* window = frame.window;
  ok.button->onClick.AddListener([window] { window->OnWindowClose(); });
}

// [SECTION] Golden printer

constexpr Vec2 kGoldenPanel(900.0f, 1160.0f);
constexpr float kSlotSize = 210.0f;

// Builds the bar button first, since two later steps need it: the manager gets its animation and
// the window gets it as the button that opens it. The text, slots and claim button are then stored
// in GoldenPrinterUI, which works through those pointers.
void BuildGoldenPrinterWindow(BuildContext& ctx, GoldenPrinterManager& manager) {
  const kit::IconButton open = kit::AddBarButton(ctx, "GoldenPrinterButton", "golden printer", "Golden");
  ButtonAnimation& pulse = open.object->AddComponent<ButtonAnimation>();
  pulse.PulseCurve = PulseCurve(ctx);
  pulse.StillCue = &kit::MakeStillCue(*open.object);
  // GoldenPrinterState reads the "pulsing" flag back through this pointer.
  manager.OpenGoldenPrinterButton = &pulse;

  const kit::WindowFrame frame =
      kit::MakeWindow(ctx, "GoldenPrinter", "Golden Printer", kGoldenPanel, open.button);
  GoldenPrinterUI& ui = frame.root->AddComponent<GoldenPrinterUI>();
  SceneObject& body = *frame.body;
  // A 360-unit square with a radius of 180 is a circle. The 304-unit hero well centred in it
  // leaves a ring of 28 units showing.
  Image& glow = kit::MakePanel(body, "Glow", kit::Place::At(Vec2(0.5f, 0.0f), Vec2(360.0f), Vec2(0, 10)),
                               Rgba(255, 196, 60, 96), 180.0f);
  MakeIconWell(glow.Owner(), "Hero", kit::Place::Centered(Vec2(304.0f)), "golden printer");
  ui.TimeLeftUIText =
      &kit::MakeText(body, "TimeLeft", kit::Place::TopStrip(80.0f, 396.0f),
                     "Time left: ", kit::kBodySize + 6.0f, kit::color::kCream, TextAlign::Center, true);

  SceneObject& prizes = kit::MakeUi(body, "Prizes", kit::Place::TopStrip(kSlotSize, 500.0f));
  for (int i = 0; i < 2; ++i) {
    // Puts the two wells either side of the centre: 210 / 2 + 24 = 129, so their centres are at
    // -129 and 129. They span -234 to -24 and 24 to 234, which leaves 48 units between them.
    const float x = (i == 0 ? -1.0f : 1.0f) * (kSlotSize * 0.5f + 24.0f);
    Image& well =
        kit::MakePanel(prizes, "Slot" + std::to_string(i), kit::Place::Centered(Vec2(kSlotSize), Vec2(x, 0)),
                       kit::color::kTealDark, 44.0f);
    Image& slot = kit::MakeIcon(well.Owner(), "Icon", kit::Place::Fill(30.0f), "");
    slot.Owner().SetActive(false);
    // Slots and SlotAmounts grow together in this loop, so one index means the same well in both.
    // Icon and amount both start hidden, and the well shows empty until they are switched on.
    ui.Slots.push_back(&slot);
    // What the prize brings, under its icon.
    Text& amount = kit::MakeText(well.Owner(), "Amount",
                                 kit::Place::At(Vec2(0.5f, 1.0f), Vec2(kSlotSize + 40.0f, 56.0f), Vec2(0, 62.0f)), "",
                                 kit::kBodySize, kit::color::kCoin, TextAlign::Center, true);
    amount.Owner().SetActive(false);
    ui.SlotAmounts.push_back(&amount);
  }

  kit::ButtonStyle style;
  style.face = kit::color::kAmber;
  style.label = GoldenPrinterUI::kWaitingLabel;
  style.labelSize = kit::kTitleSize - 8.0f;
  const kit::IconButton claim = kit::MakeButton(
      body, "Claim", kit::Place::At(Vec2(0.5f, 1.0f), Vec2(520.0f, 150.0f), Vec2(0, -36)), style);
  // The claim button starts off, under the waiting label. While it is off, a tap on it goes to the
  // RefusedTap listener below.
  claim.button->interactable = false;
  ui.claimUIButton = claim.button;
  ui.claimUIButtonText = claim.label;
  // While it waits, a tap says when the prize is ready.
  claim.object->AddComponent<RefusedTap>().OnRefused.AddListener([&ui, &scene = ctx.scene] {
    // The countdown is taken from the text on screen, so the toast and the window cannot disagree.
    // A missing text counts as empty.
    const std::string left = ui.TimeLeftUIText ? ui.TimeLeftUIText->text : "";
    const std::string prefix = GoldenPrinterUI::kTimeLeftPrefix;
    // rfind with position 0 tests only the start of the text, so this is a "starts with" check. If
    // the prefix were "Time left: ", a text of "Time left: 04:10" would give "04:10". A text
    // without the prefix, or with nothing after it, gives an empty countdown and the general
    // message.
    const std::string countdown = left.rfind(prefix, 0) == 0 ? left.substr(prefix.size()) : "";
    Toast::Say(scene, countdown.empty() ? "The prize is not ready yet" : "The prize is ready in " + countdown);
  });
}

// A snapshot for ctx.AddState. It is JSON null unless both the window's component and the manager
// are in the scene; a missing text reads as an empty string, and a missing button as not pulsing.
nlohmann::json GoldenPrinterState(const Scene& scene) {
  const auto* ui = scene.FindObjectOfType<GoldenPrinterUI>();
  const auto* manager = scene.FindObjectOfType<GoldenPrinterManager>();
  if (!ui || !manager) return nullptr;
  return {{"timeLeftText", ui->TimeLeftUIText ? ui->TimeLeftUIText->text : ""},
          {"claimLabel", ui->claimUIButtonText ? ui->claimUIButtonText->text : ""},
          {"pulsing", manager->OpenGoldenPrinterButton && manager->OpenGoldenPrinterButton->canPlay}};
}

// [SECTION] Daily reward

constexpr Vec2 kDailyPanel(980.0f, 1010.0f);
// Four tiles and three gaps take 4 * 200 + 3 * 24 = 872 units, which fits the 980-unit panel. A
// wider tile or gap has to be checked against that width.
constexpr Vec2 kTileSize(200.0f, 280.0f);
constexpr float kTileGap = 24.0f;
// Also the step of the row loop in BuildTiles, so it is the most that one row holds.
constexpr size_t kTilesInFirstRow = 4;

// Makes one tile, centred at x from the middle of its row. The index runs across the rows, so the
// second row's names start at Tile4. The tile starts unclaimable, with the coin showing and the
// tick hidden, and the day and amount texts are empty until DailyRewardObjectUI fills them.
DailyRewardObjectUI& MakeTile(SceneObject& row, size_t index, float x) {
  SceneObject& tile =
      kit::MakeUi(row, "Tile" + std::to_string(index), kit::Place::Centered(kTileSize, Vec2(x, 0)));
  Image& face = tile.AddComponent<Image>();
  face.color = kit::color::kTeal;
  face.cornerRadius = kit::kRadius;
  Button& button = tile.AddComponent<Button>();
  button.interactable = false;
  DailyRewardObjectUI& ui = tile.AddComponent<DailyRewardObjectUI>();
  ui.dayUI = &kit::MakeText(tile, "Day", kit::Place::TopStrip(56.0f, 14.0f), "", kit::kSmallSize + 4.0f,
                            kit::color::kCream, TextAlign::Center, true);
  ui.bgUI = &kit::MakePanel(tile, "Background", kit::Place::Centered(Vec2(130.0f), Vec2(0, -2)),
                            kit::color::kTealDark, 65.0f);
  // Coin and gem fill the same disc, one over the other, so one of them has to be hidden; the tile
  // starts with the gem off.
  ui.coinsUI = &kit::MakeIcon(ui.bgUI->Owner(), "Coin", kit::Place::Fill(18.0f), "coin");
  ui.gemsUI = &kit::MakeIcon(ui.bgUI->Owner(), "Gem", kit::Place::Fill(18.0f), "gem");
  ui.gemsUI->Owner().SetActive(false);
  ui.amountUI = &kit::MakeText(tile, "Amount", kit::Place::BottomStrip(56.0f, 14.0f), "",
                               kit::kSmallSize + 4.0f, kit::color::kCoin, TextAlign::Center, true);
  // A claimed day carries a tick on its corner, so it never looks like a day to come.
  ui.claimedUI = &kit::MakeIcon(tile, "Claimed", kit::Place::At(Vec2(1.0f, 0.0f), Vec2(72.0f), Vec2(14.0f, -14.0f)),
                                "check");
  ui.claimedUI->Owner().SetActive(false);
  // A tile that cannot be claimed says why: claimed already, or when its day comes.
  tile.AddComponent<RefusedTap>().OnRefused.AddListener([&ui] { ui.OnRefusedTap(); });
  return ui;
}

// Four tiles on the first row, the rest centred on the second.
void BuildTiles(SceneObject& body, size_t count, DailyRewardWindowUI& window) {
  // The strip is 2 * 280 + 24 + 40 = 624 units high and starts at 30, so it ends at 654, clear of
  // the hint at 680. It has room for two rows.
  SceneObject& tiles =
      kit::MakeUi(body, "Tiles", kit::Place::TopStrip(2.0f * kTileSize.y + kTileGap + 40.0f, 30.0f));
  // Seven tiles give a row starting at 0 and one starting at 4. A count of zero makes no rows.
  for (size_t first = 0, rowIndex = 0; first < count; first += kTilesInFirstRow, ++rowIndex) {
    // The loop condition keeps first below count, so the unsigned subtraction cannot wrap. For
    // seven tiles it gives 4, then 3.
    const size_t inRow = std::min(kTilesInFirstRow, count - first);
    const float top = static_cast<float>(rowIndex) * (kTileSize.y + kTileGap + 20.0f);
    SceneObject& row =
        kit::MakeUi(tiles, "Row" + std::to_string(rowIndex), kit::Place::TopStrip(kTileSize.y, top + 10.0f));
    // The width of this row's tiles and inner gaps: 872 for four, 648 for three. inRow is at least
    // 1 here, so inRow - 1 does not wrap.
    const float span = static_cast<float>(inRow) * kTileSize.x + static_cast<float>(inRow - 1) * kTileGap;
    for (size_t i = 0; i < inRow; ++i) {
      // Starts at the row's left edge, moves in half a tile to reach a centre, then steps by 224.
      // Four tiles land at -336, -112, 112 and 336, three at -224, 0 and 224.
      const float x = -span * 0.5f + kTileSize.x * 0.5f + static_cast<float>(i) * (kTileSize.x + kTileGap);
      window.RewardObjectsUI.push_back(&MakeTile(row, first + i, x));
    }
  }
}

// DailyRewards has to be filled before this call, because its size decides how many tiles are
// made.
void BuildDailyWindow(BuildContext& ctx, DailyReward& daily) {
  const kit::IconButton open = kit::AddBarButton(ctx, "DailyButton", "daily", "Daily");
  open.button->interactable = false;
  DailyRewardButtonUI& badge = open.object->AddComponent<DailyRewardButtonUI>();
  badge.OpenButton = open.button;
  // With nothing to claim the button is off, and a tap says when the next day comes.
  open.object->AddComponent<RefusedTap>().OnRefused.AddListener([&badge] { badge.OnRefusedTap(); });
  const kit::Badge bubble = kit::MakeBadge(*open.object);
  bubble.count->text = "1";
  // The bubble starts hidden, with its text already set, so showing it later takes no more than
  // switching the object on.
  bubble.object->SetActive(false);
  badge.Badge = bubble.object;

  const kit::WindowFrame frame =
      kit::MakeWindow(ctx, "DailyReward", "Daily Reward", kDailyPanel, open.button);
  daily.DailyRewardWindow = frame.window;
  DailyRewardWindowUI& window = frame.root->AddComponent<DailyRewardWindowUI>();
  BuildTiles(*frame.body, daily.DailyRewards.size(), window);
  kit::MakeText(*frame.body, "Hint", kit::Place::TopStrip(60.0f, 680.0f),
                "Come back every day for a bigger reward", kit::kSmallSize + 2.0f, kit::color::kCreamMuted);
  kit::MakeText(*frame.body, "Rule", kit::Place::TopStrip(60.0f, 736.0f),
                "Miss a day and the week starts over", kit::kSmallSize, kit::color::kCreamMuted);
}

// No button is passed to MakeWindow, so this window has to be opened from code.
void BuildClaimedWindow(BuildContext& ctx) {
  const kit::WindowFrame frame =
      kit::MakeWindow(ctx, "DailyRewardClaimed", "Daily Reward", Vec2(760.0f, 820.0f));
  DailyRewardUI& ui = frame.root->AddComponent<DailyRewardUI>();
  SceneObject& body = *frame.body;
  // Both glows share this place, and both icons share the one below, so coins and gems are drawn
  // over each other until DailyRewardUI picks a pair. The glow's centre is at 20 + 160 = 180 and
  // the icon's at 70 + 110 = 180, which keeps them concentric.
  const kit::Place glow = kit::Place::At(Vec2(0.5f, 0.0f), Vec2(320.0f), Vec2(0, 20));
  ui.coinsBGUI = &kit::MakePanel(body, "CoinsBackground", glow, Rgba(255, 196, 60, 110), 160.0f);
  ui.gemsBGUI = &kit::MakePanel(body, "GemsBackground", glow, Rgba(111, 211, 255, 110), 160.0f);
  const kit::Place icon = kit::Place::At(Vec2(0.5f, 0.0f), Vec2(220.0f), Vec2(0, 70));
  ui.coinsUI = &kit::MakeIcon(body, "Coin", icon, "coin");
  ui.gemsUI = &kit::MakeIcon(body, "Gem", icon, "gem");
  ui.amountUI = &kit::MakeText(body, "Amount", kit::Place::TopStrip(110.0f, 360.0f), "",
                               kit::kTitleSize + 16.0f, kit::color::kCream, TextAlign::Center, true);
  MakeDismissButton(frame, "Collect");
}

// Unlike the other two snapshots this one is an object even without its component, and then
// reports 0.
nlohmann::json DailyRewardState(const Scene& scene) {
  const auto* daily = scene.FindObjectOfType<DailyReward>();
  return {{"available", daily ? daily->availableReward : 0}};
}

// [SECTION] Offline earnings

void BuildOfflineWindow(BuildContext& ctx) {
  const kit::WindowFrame frame =
      kit::MakeWindow(ctx, "OfflineEarnings", "Welcome Back", Vec2(900.0f, 900.0f));
  OfflineEarningsUI& ui = frame.root->AddComponent<OfflineEarningsUI>();
  SceneObject& body = *frame.body;
  Image& glow = kit::MakePanel(body, "Glow", kit::Place::At(Vec2(0.5f, 0.0f), Vec2(240.0f), Vec2(0, 10)),
                               Rgba(255, 196, 60, 110), 120.0f);
  kit::MakeIcon(glow.Owner(), "Coin", kit::Place::Fill(30.0f), "coin");
  ui.coinsAmountUIText = &kit::MakeText(body, "Amount", kit::Place::TopStrip(100.0f, 270.0f), "",
                                        kit::kTitleSize + 12.0f, kit::color::kCoin, TextAlign::Center, true);
  ui.awayTimeUIText = &kit::MakeText(body, "AwayTime", kit::Place::TopStrip(130.0f, 400.0f), "",
                                     kit::kBodySize - 4.0f, kit::color::kCreamMuted);
  MakeDismissButton(frame, "Collect");
}

nlohmann::json OfflineEarningsState(const Scene& scene) {
  const auto* ui = scene.FindObjectOfType<OfflineEarningsUI>();
  if (!ui) return nullptr;
  return {{"lastPaid", ui->lastPaid}, {"awayText", ui->awayTimeUIText ? ui->awayTimeUIText->text : ""}};
}

}  // namespace

// Managers come before the windows that store pieces in them. BuildSettings attaches its reminder
// filter to the NotificationsManager it finds in the scene, so this builder has to run before that
// one.
void BuildRewards(BuildContext& ctx) {
  AddManager<TimeManager>(ctx, "TimeManager");
  AddManager<NotificationsManager>(ctx, "NotificationsManager");
  PaintCurrencyIcons(ctx);

  GoldenPrinterManager& golden = AddManager<GoldenPrinterManager>(ctx, "GoldenPrinterManager");
  BuildGoldenPrinterWindow(ctx, golden);

  DailyReward& daily = AddManager<DailyReward>(ctx, "DailyReward");
  // Read before the window is built: with the list still empty, BuildDailyWindow would make no
  // tiles.
  daily.DailyRewards = ReadDailyRewards(ctx.config["dailyRewards"]);
  BuildDailyWindow(ctx, daily);
  BuildClaimedWindow(ctx);

  BuildOfflineWindow(ctx);

  // The snapshot functions look their components up in the scene at the time they are called, so
  // they hold no pointers from this build.
  ctx.AddState("goldenPrinter", GoldenPrinterState);
  ctx.AddState("dailyReward", DailyRewardState);
  ctx.AddState("offlineEarnings", OfflineEarningsState);
}

}  // namespace sh

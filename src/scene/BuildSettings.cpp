// The settings and statistics: the managers that keep them, the gear on the HUD, the
// settings window it opens, and the statistics window reached from there.
#include <functional>
#include <string>

#include "core/GameManager.h"
#include "platform/audio/SoundSource.h"
#include "platform/engine/Scene.h"
#include "quests/QuestManagerUI.h"
#include "rewards/NotificationsManager.h"
#include "scene/BuildContext.h"
#include "scene/UiKit.h"
#include "shell/RefusedTap.h"
#include "shell/SettingsManager.h"
#include "shell/SettingsWindowUI.h"
#include "shell/StatisticsManager.h"
#include "shell/StatisticsWindowUI.h"
#include "shell/Toast.h"
#include "shell/WindowObject.h"
#include "shell/WindowsManager.h"
#include "upgrades/UpgradeManagerUI.h"

namespace sh {
namespace {

constexpr float kPanelWidth = 960.0f;
// Rows a fingertip apart: a control's touch area (44 points, 122 canvas units on a phone 390
// points wide) stays clear of the next row's.
constexpr float kRowHeight = 112.0f;
// A row and its spacing make a pitch of 112 + 12 = 124 units, just over the 122 a touch area
// needs. Reducing either number uses up that margin of 2.
constexpr float kRowSpacing = 12.0f;
constexpr float kHeadingHeight = 56.0f;
// In a 112-unit row this leaves 16 units above and below the control.
constexpr float kControlHeight = 80.0f;
// The footer holds the statistics and saves buttons, a row's spacing below the last row.
constexpr float kFooterHeight = 150.0f;
// Where the gear sits: centred in the gap between the money and the gem counters.
constexpr float kGearSize = 112.0f;
// The centre, not the left edge: the button is placed at 540 - 56 = 484.
constexpr float kGearCentreX = 540.0f;

const Color kSwitchOff = Rgba(96, 104, 118);

// Stores the object in ctx.named through the pointer reference, so a "Managers" entry from an
// earlier builder is reused and a later one finds this.
SceneObject& Managers(BuildContext& ctx) {
  SceneObject*& managers = ctx.named["Managers"];
  if (!managers) managers = &ctx.scene.CreateObject("Managers");
  return *managers;
}

// The label stops 420 units short of the right edge to leave room for the control, which the
// caller adds to the returned object. The strip's position comes from the LayoutStack on the
// parent, so rows appear in the order they are made.
SceneObject& MakeRow(SceneObject& rows, const std::string& name, const std::string& label) {
  SceneObject& row = kit::MakePanel(rows, name, kit::Place::TopStrip(kRowHeight), kit::color::kTeal).Owner();
  kit::MakeText(row, "Label", kit::Place::Margins(32.0f, 0.0f, 420.0f, 0.0f), label, kit::kBodySize,
                kit::color::kCream, TextAlign::Left, true);
  return row;
}

void MakeHeading(SceneObject& rows, const std::string& name, const std::string& text) {
  SceneObject& heading = kit::MakeUi(rows, name, kit::Place::TopStrip(kHeadingHeight));
  kit::MakeText(heading, "Text", kit::Place::Margins(12.0f, 0.0f, 12.0f, 0.0f), text, kit::kSmallSize,
                kit::color::kCreamMuted, TextAlign::Left, true);
}

// `right` is the distance from the parent's right edge to the button's, so it is negated for a
// place anchored on that edge. A radius of half the height, 40, rounds the ends fully.
kit::IconButton MakeSmallButton(SceneObject& parent, const std::string& name, float width, float right,
                                const std::string& label, Color face) {
  kit::ButtonStyle style;
  style.face = face;
  style.label = label;
  style.labelColor = kit::color::kInk;
  style.radius = kControlHeight * 0.5f;
  return kit::MakeButton(
      parent, name, kit::Place::At(Vec2(1.0f, 0.5f), Vec2(width, kControlHeight), Vec2(-right, 0)), style);
}

// "-", the value, "+": `valueWidth` is the room the value's longest text needs.
SettingsWindowUI::Stepper MakeStepper(SceneObject& rows, const std::string& name, const std::string& label,
                                      float valueWidth = 150.0f) {
  // Built from the right edge inwards: "+" covers 20 to 116, the value starts at 124, and "-"
  // starts 8 units past the value. With the default width of 150 the value ends at 274 and "-"
  // covers 282 to 378; a width of 210 moves "-" to 342 to 438.
  SceneObject& row = MakeRow(rows, name, label);
  SettingsWindowUI::Stepper stepper;
  stepper.up = MakeSmallButton(row, "Up", 96.0f, 20.0f, "+", kit::color::kAmber).button;
  stepper.value = &kit::MakeText(
      row, "Value", kit::Place::At(Vec2(1.0f, 0.5f), Vec2(valueWidth, kControlHeight), Vec2(-124, 0)), "",
      kit::kBodySize, kit::color::kCream, TextAlign::Center, true);
  stepper.down = MakeSmallButton(row, "Down", 96.0f, 132.0f + valueWidth, "-", kit::color::kAmber).button;
  return stepper;
}

// A stepper's button at the end of its range is off; a tap on it still says where it stands.
void SayAtTheEnds(const SettingsWindowUI::Stepper& stepper, std::function<std::string(const SettingsManager&)> line) {
  // Both buttons get the same line, since it reports the current value and not which end was
  // reached.
  for (Button* button : {stepper.down, stepper.up}) {
    SceneObject& object = button->Owner();
    // The function is copied into each listener because the parameter is gone when a tap comes.
    // The object is held by reference and belongs to the scene.
    object.AddComponent<RefusedTap>().OnRefused.AddListener([line, &object] {
      // The manager is looked up at the moment of the tap, so the toast shows the value as it is
      // then. Without a manager the tap says nothing.
      if (SettingsManager::Instance) Toast::Say(object.GetScene(), line(*SettingsManager::Instance));
    });
  }
}

SettingsWindowUI::Switch MakeSwitch(SceneObject& rows, const std::string& name, const std::string& label,
                                    float width = 220.0f) {
  // The "On" text and green face are just the starting look. The returned button, face and label
  // follow the member order of Switch, which this brace initialization depends on.
  SceneObject& row = MakeRow(rows, name, label);
  const kit::IconButton button = MakeSmallButton(row, "Toggle", width, 20.0f, "On", kit::color::kGreen);
  return {button.button, button.face, button.label};
}

// These counts set the window's height, so they must match what BuildSettingsRows creates. The sum
// is 10 * 112 + 3 * 56 + 12 * 12 = 1432; the last term is one spacing fewer than there are items.
// A row added without raising the count would make the stack run into the footer.
constexpr int kSettingsRows = 10, kSettingsHeadings = 3;
constexpr float kSettingsRowsHeight = kSettingsRows * kRowHeight + kSettingsHeadings * kHeadingHeight +
                                      (kSettingsRows + kSettingsHeadings - 1) * kRowSpacing;

// The rows in the window's order: kSettingsRows rows and kSettingsHeadings headings.
void BuildSettingsRows(SceneObject& body, SettingsWindowUI& ui) {
  // The bottom margin reserves the footer, where the statistics button and the button from
  // BuildSaves are placed.
  SceneObject& rows = kit::MakeUi(body, "Rows", kit::Place::Margins(0.0f, 0.0f, 0.0f, kFooterHeight));
  rows.AddComponent<kit::LayoutStack>().spacing = kRowSpacing;
  ui.music = MakeStepper(rows, "Music", "Music");
  ui.sound = MakeStepper(rows, "Sounds", "Sounds");
  SayAtTheEnds(ui.music, [](const SettingsManager& s) { return "Music at " + std::to_string(s.GetMusicVolume()) + "%"; });
  SayAtTheEnds(ui.sound, [](const SettingsManager& s) { return "Sounds at " + std::to_string(s.GetSoundVolume()) + "%"; });
  ui.vibration = MakeSwitch(rows, "Vibration", "Vibration");
  ui.batterySaver = MakeSwitch(rows, "BatterySaver", "Battery saver");
  MakeHeading(rows, "RemindersHeading", "Reminders");
  // The index fixes which reminder a switch stands for: 0 is offline earnings, 1 the golden
  // printer and 2 the daily reward. Code that goes through this array has to keep to that order.
  ui.reminders[0] = MakeSwitch(rows, "OfflineReminder", "Offline earnings");
  ui.reminders[1] = MakeSwitch(rows, "GoldenReminder", "Golden printer");
  ui.reminders[2] = MakeSwitch(rows, "DailyReminder", "Daily reward");
  MakeHeading(rows, "NumbersHeading", "Large numbers");
  // Wider than the default 220 to give this switch's label more room.
  ui.notation = MakeSwitch(rows, "Numbers", "Notation", 260.0f);
  MakeHeading(rows, "ComfortHeading", "Reading and motion");
  ui.textSize = MakeStepper(rows, "TextSize", "Text size", 210.0f);
  SayAtTheEnds(ui.textSize, [](const SettingsManager& s) {
    // Tests for 0 alone and treats other values as the largest. That holds because a stepper's
    // button is refused only at an end of the range, so a middle size does not reach this line.
    return s.GetTextSize() == 0 ? std::string("The game's own text size") : std::string("The largest text size");
  });
  ui.reducedMotion = MakeSwitch(rows, "ReducedMotion", "Reduced motion");
  // The two face colours are handed to the component, which leaves this builder as the one place
  // that chooses them.
  ui.OnFace = kit::color::kGreen;
  ui.OffFace = kSwitchOff;
}

// Returns the value text, empty for now, for StatisticsWindowUI to fill. The height of 76 has to
// equal kStatRow in BuildStatisticsWindow, which computes the height of the whole stack from it.
Text& MakeStatRow(SceneObject& rows, const std::string& name, const std::string& label) {
  SceneObject& row =
      kit::MakePanel(rows, name, kit::Place::TopStrip(76.0f), kit::color::kTeal, 22.0f).Owner();
  kit::MakeText(row, "Label", kit::Place::Margins(28.0f, 0.0f, 400.0f, 0.0f), label, kit::kSmallSize + 4.0f,
                kit::color::kCream, TextAlign::Left, true);
  return kit::MakeText(row, "Value", kit::Place::Margins(420.0f, 0.0f, 28.0f, 0.0f), "",
                       kit::kSmallSize + 4.0f, kit::color::kCoin, TextAlign::Right, true);
}

// Two objects to a line, each with its count.
float BuildPrintedGrid(SceneObject& body, float top, const GameManager* game, StatisticsWindowUI& ui) {
  // One line and its gap make 78 units, the figure BuildStatisticsWindow uses to reserve the
  // grid's height; change them together.
  constexpr float kLine = 68.0f, kGap = 10.0f;
  SceneObject& grid = kit::MakeUi(body, "Printed", kit::Place::Margins(0.0f, top, 0.0f, 0.0f));
  grid.AddComponent<kit::LayoutStack>().spacing = kGap;
  // Without a GameManager there are no kinds, and the grid stays empty.
  const size_t kinds = game ? game->AvailableObjects.size() : 0;
  SceneObject* line = nullptr;
  for (size_t i = 0; i < kinds; ++i) {
    // An even index opens a new line and the odd one after it joins it. Index 0 is even, so line
    // is set before its first use.
    if (i % 2 == 0) line = &kit::MakeUi(grid, "Line" + std::to_string(i / 2), kit::Place::TopStrip(kLine));
    const std::string& kind = game->AvailableObjects[i].ObjectName;
    const float left = i % 2 == 0 ? 0.0f : 0.5f;
    kit::Place place;
    place.anchorMin = Vec2(left, 0.0f);
    place.anchorMax = Vec2(left + 0.5f, 1.0f);
    place.pivot = Vec2(0.5f);
    place.size = Vec2(-kGap, 0.0f);
    place.position = Vec2(i % 2 == 0 ? -kGap * 0.5f : kGap * 0.5f, 0.0f);
    SceneObject& cell =
        kit::MakePanel(*line, "Kind" + std::to_string(i), place, kit::color::kTealDark, 20.0f).Owner();
    kit::MakeText(cell, "Name", kit::Place::Margins(22.0f, 0.0f, 120.0f, 0.0f), kind, kit::kSmallSize,
                  kit::color::kCream, TextAlign::Left, false);
    // Pairs the object's name with its count text, so a count can be matched by name and not by
    // position in the grid. It shows "0" until it is updated.
    ui.printed.emplace_back(kind,
                            &kit::MakeText(cell, "Count", kit::Place::Margins(300.0f, 0.0f, 22.0f, 0.0f), "0",
                                           kit::kSmallSize, kit::color::kCoin, TextAlign::Right, true));
  }
  // Rounds up, so an odd kind still gets a line: five kinds make three lines, which take 3 * 68 +
  // 2 * 10 = 224 units.
  const float lines = static_cast<float>((kinds + 1) / 2);
  // With no lines the max keeps the gap count at zero; without it the result would be 10 units
  // above top.
  return top + lines * kLine + std::max(lines - 1.0f, 0.0f) * kGap;
}

// Computes the body's height before making the window, because the panel size is fixed when it is
// created. The number of object kinds therefore has to be known by now, which means GameManager
// must be built and its AvailableObjects filled.
kit::WindowFrame BuildStatisticsWindow(BuildContext& ctx) {
  constexpr float kStatRow = 76.0f, kStatSpacing = 10.0f;
  // Must equal the number of MakeStatRow calls below. Eight rows and seven spacings give 8 * 76 +
  // 7 * 10 = 678.
  constexpr int kStatRows = 8;
  const float rowsHeight = kStatRows * kStatRow + (kStatRows - 1) * kStatSpacing;
  // find does not add an entry for a missing name, as [] would. An entry that is there must point
  // to a real object, since it is dereferenced straight away.
  const auto found = ctx.named.find("GameManager");
  const GameManager* game = found == ctx.named.end() ? nullptr : found->second->GetComponent<GameManager>();
  const size_t kinds = game ? game->AvailableObjects.size() : 0;
  // Counts a gap after the last line too, so it reserves 10 units more than the grid fills: 234
  // against 224 for five kinds.
  const float gridHeight = static_cast<float>((kinds + 1) / 2) * 78.0f;
  const float bodyHeight = rowsHeight + 24.0f + kHeadingHeight + gridHeight;
  const kit::WindowFrame frame =
      kit::MakeWindow(ctx, "Statistics", "Statistics", Vec2(kPanelWidth, 160.0f + bodyHeight + kit::kMargin));
  StatisticsWindowUI& ui = frame.root->AddComponent<StatisticsWindowUI>();
  ui.Window = frame.window;
  ui.Panel = frame.panel;
  SceneObject& rows = kit::MakeUi(*frame.body, "Rows", kit::Place::TopStrip(rowsHeight));
  rows.AddComponent<kit::LayoutStack>().spacing = kStatSpacing;
  ui.income = &MakeStatRow(rows, "Income", "Sales, last minute");
  ui.moneyEarned = &MakeStatRow(rows, "MoneyEarned", "Money earned");
  ui.sales = &MakeStatRow(rows, "Sales", "Sales");
  ui.biggestSale = &MakeStatRow(rows, "BiggestSale", "Biggest sale");
  ui.merges = &MakeStatRow(rows, "Merges", "Merges");
  ui.levelUps = &MakeStatRow(rows, "LevelUps", "Level-ups");
  ui.timePlayed = &MakeStatRow(rows, "TimePlayed", "Time played");
  ui.firstLaunch = &MakeStatRow(rows, "FirstLaunch", "Playing since");
  // The heading starts at 678 + 24 = 702 and the grid below it at 758. Both offsets repeat terms
  // of bodyHeight, so they change with it.
  SceneObject& heading =
      kit::MakeUi(*frame.body, "PrintedHeading", kit::Place::TopStrip(kHeadingHeight, rowsHeight + 24.0f));
  kit::MakeText(heading, "Text", kit::Place::Margins(12.0f, 0.0f, 12.0f, 0.0f), "Objects printed",
                kit::kSmallSize, kit::color::kCreamMuted, TextAlign::Left, true);
  BuildPrintedGrid(*frame.body, rowsHeight + 24.0f + kHeadingHeight, game, ui);
  return frame;
}

// Takes the finished statistics window because the footer button opens it. The canvas must exist,
// as it is the fallback parent for the gear; BuildSettings checks that before calling.
void BuildSettingsWindow(BuildContext& ctx, WindowObject& statistics) {
  kit::ButtonStyle gearStyle;
  gearStyle.face = kit::color::kTealDark;
  gearStyle.icon = "settings";
  gearStyle.radius = kGearSize * 0.5f;
  SceneObject& bar = ctx.topBar ? *ctx.topBar : *ctx.canvas;
  const kit::IconButton gear = kit::MakeButton(
      bar, "SettingsButton",
      kit::Place::At(Vec2(0.0f), Vec2(kGearSize), Vec2(kGearCentreX - kGearSize * 0.5f, 44.0f)), gearStyle);

  // The height is the 1432 units of rows plus the footer, and the gear is passed as the button
  // that opens the window.
  const kit::WindowFrame frame = kit::MakeWindow(
      ctx, "Settings", "Settings",
      Vec2(kPanelWidth, 160.0f + kSettingsRowsHeight + kFooterHeight + kit::kMargin), gear.button);
  SettingsWindowUI& ui = frame.root->AddComponent<SettingsWindowUI>();
  BuildSettingsRows(*frame.body, ui);

  kit::ButtonStyle statsStyle;
  statsStyle.label = "Statistics";
  // 126 units high at the bottom of the 150-unit footer, which keeps 24 units clear below the
  // rows. The right-hand corner is left for the Saves button.
  const kit::IconButton open =
      kit::MakeButton(*frame.body, "StatisticsButton",
                      kit::Place::At(Vec2(0.5f, 1.0f), Vec2(480.0f, kFooterHeight - 24.0f)), statsStyle);
  WindowObject* stats = &statistics;
  // Closes whatever the manager has open, here the settings window, before opening the statistics.
  // Reversed, the close could fall on the window just opened.
  open.button->onClick.AddListener([stats] {
    if (WindowsManager::Instance) WindowsManager::Instance->OnWindowClose();
    stats->OnWindowOpen();
  });
}

// Reports what SettingsManager holds, or JSON null without one. MixerState reports the sound
// service's own levels, so comparing the two shows whether a volume setting has reached the mixer.
nlohmann::json SettingsState(const Scene&) {
  const SettingsManager* s = SettingsManager::Instance;
  if (!s) return nullptr;
  nlohmann::json reminders = nlohmann::json::object();
  // Takes the kinds from SettingsManager itself, so a new kind shows up here without an edit. The
  // string_view is turned into a std::string to serve as the key.
  for (const std::string_view kind : SettingsManager::ReminderKinds())
    reminders[std::string(kind)] = s->IsReminderOn(kind);
  // The text size is used as an index into kTextSizeNames, so GetTextSize has to stay within that
  // table.
  return {{"musicVolume", s->GetMusicVolume()},
          {"soundVolume", s->GetSoundVolume()},
          {"vibration", s->GetVibration()},
          {"reminders", reminders},
          {"notation", SettingsManager::NotationName(s->GetNotation())},
          {"batterySaver", s->GetBatterySaver()},
          {"textSize", std::string(SettingsManager::kTextSizeNames[static_cast<size_t>(s->GetTextSize())])},
          {"reducedMotion", s->GetReducedMotion()}};
}

nlohmann::json MixerState(const Scene& scene) {
  const ISoundSource* sound = scene.GetServices().sound;
  if (!sound) return nullptr;
  // Read once, so the four values come from the same call.
  const MixerLevels levels = sound->Levels();
  return {{"effectsVolume", levels.effectsVolume},
          {"musicVolume", levels.musicVolume},
          {"music", levels.music},
          {"musicPaused", levels.musicPaused}};
}

nlohmann::json StatisticsState(const Scene&) {
  const StatisticsManager* stats = StatisticsManager::Instance;
  if (!stats) return nullptr;
  // The totals come from ToJson as they are; the income is a computed rate and is added here under
  // its own key.
  nlohmann::json state = StatisticsManager::ToJson(stats->GetTotals());
  state["incomePerSecond"] = stats->IncomePerSecond();
  return state;
}

}  // namespace

// Creates the two managers, connects the settings to the reminders and to the texts that show
// numbers, then builds the windows if there is somewhere to put them. The managers, the listener
// and the snapshots are set up even without a canvas.
void BuildSettings(BuildContext& ctx) {
  SceneObject& managers = Managers(ctx);
  ctx.named["SettingsManager"] = &ctx.scene.CreateObject("SettingsManager", &managers);
  SettingsManager& settings = ctx.named["SettingsManager"]->AddComponent<SettingsManager>();
  ctx.named["StatisticsManager"] = &ctx.scene.CreateObject("StatisticsManager", &managers);
  ctx.named["StatisticsManager"]->AddComponent<StatisticsManager>();
  // The notifications manager comes from BuildRewards. If that has not run yet, nothing is found
  // and the reminder settings are not connected to it.
  if (NotificationsManager* notifications = ctx.scene.FindObjectOfType<NotificationsManager>())
    notifications->IsReminderWanted = [](std::string_view kind) {
      // Asked anew on every call, so a switched reminder takes effect without reconnecting. With
      // no settings manager a reminder counts as wanted.
      return !SettingsManager::Instance || SettingsManager::Instance->IsReminderOn(kind);
    };

  // The prices of the upgrade rows and the quest rewards are written when they change, not on
  // every money event; a new notation writes them again.
  settings.OnNotationChanged.AddListener([&scene = ctx.scene] {
    for (UpgradeManagerUI* row : scene.FindObjectsOfType<UpgradeManagerUI>()) {
      const SaveablePrinterUpgrade* item = row->upgradeItem;
      // Skips rows without an upgrade and rows whose level is past the maximum. With a maximum of
      // 10, a row at level 10 is still rewritten and one at level 11 is left as it is.
      if (!item || !item->PrinterUpgrade || item->CurrentLevel > item->PrinterUpgrade->Upgrade_MaxLevel)
        continue;
      // The text is rewritten first and the button's state refreshed after it, so the row ends up
      // consistent in both.
      row->UpdateInfo();
      row->CanUpgradeUpgradeableButtonState();
    }
    for (QuestManagerUI* quest : scene.FindObjectsOfType<QuestManagerUI>()) quest->UpdateQuest();
  });

  if (ctx.canvas && ctx.windows) {
    // Built first because the settings window's footer button needs a window to open.
    const kit::WindowFrame statistics = BuildStatisticsWindow(ctx);
    BuildSettingsWindow(ctx, *statistics.window);
  }
  // Registered outside the canvas check, since these snapshots read the managers and the sound
  // service and not the windows.
  ctx.AddState("settings", SettingsState);
  ctx.AddState("mixer", MixerState);
  ctx.AddState("statistics", StatisticsState);
}

}  // namespace sh

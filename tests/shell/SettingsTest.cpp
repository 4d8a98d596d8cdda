// The settings window of the real scene: volumes that move the mixer at once, reminders that
// are withdrawn and no longer scheduled when switched off, the number notation, and settings
// that come back after a relaunch or fall back to their defaults when damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <limits>
#include <string>
#include <vector>

#include "core/EconomyManager.h"
#include "core/NumberSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "rewards/GoldenPrinterManager.h"
#include "rewards/NotificationsManager.h"
#include "shell/SettingsManager.h"
#include "shell/WindowsManager.h"
#include "support/GameHarness.h"

namespace sh {
namespace {

constexpr const char* kGear = "Canvas/TopBar/SettingsButton";
constexpr const char* kRows = "Canvas/Windows/Settings/Panel/Body/Rows/";

void CloseWindows() {
  while (WindowsManager::Instance && WindowsManager::Instance->IsAnyWindowOpen())
    WindowsManager::Instance->OnWindowClose();
}

class Settings : public ::testing::Test {
 protected:
  void Launch() {
    game.Launch();
    CloseWindows();
    game.Run(0.5);  // the notification module gets ready
  }
  void OpenSettings() {
    game.Tap(kGear);
    ASSERT_EQ(game.State()["windows"]["shown"], "Settings");
  }
  void Tap(const std::string& control) { game.Tap(std::string(kRows) + control); }
  MixerLevels Mixer() { return game.Backend().Sound().Levels(); }
  std::vector<std::string> Pending() {
    std::vector<std::string> names;
    const auto state = game.State();
    for (const auto& n : state["notifications"]) names.push_back(n["name"]);
    std::sort(names.begin(), names.end());
    return names;
  }

  test::GameHarness game;
};

TEST_F(Settings, VolumesMoveTheMixerAtOnceAndComeBackAtTheNextLaunch) {
  Launch();
  EXPECT_EQ(Mixer(), (MixerLevels{1.0f, 0.5f, "workshop", false}));
  OpenSettings();
  Tap("Music/Down");
  Tap("Music/Down");
  EXPECT_FLOAT_EQ(Mixer().musicVolume, 0.3f);
  for (int i = 0; i < 12; ++i) Tap("Sounds/Down");  // past zero
  EXPECT_FLOAT_EQ(Mixer().effectsVolume, 0.0f);
  Tap("Sounds/Up");
  EXPECT_FLOAT_EQ(Mixer().effectsVolume, 0.1f);
  const auto state = game.State();
  EXPECT_EQ(state["settings"]["musicVolume"], 30);
  EXPECT_EQ(state["settings"]["soundVolume"], 10);
  EXPECT_EQ(game.GetScene().Find(std::string(kRows) + "Music/Value")->GetComponent<Text>()->text, "30%");

  // The music holds in the background and goes on when the game comes back.
  game.Session().Background();
  game.Run(0.1);
  EXPECT_TRUE(Mixer().musicPaused);
  game.Session().Foreground();
  game.Run(0.1);
  EXPECT_FALSE(Mixer().musicPaused);

  // A new run opens the mixer at full volume; the stored settings bring it back down.
  game.Backend().Sound().SetMusicVolume(1.0f);
  game.Backend().Sound().SetEffectsVolume(1.0f);
  game.Relaunch(60);
  EXPECT_EQ(Mixer(), (MixerLevels{0.1f, 0.3f, "workshop", false}));
  game.Kill();
  EXPECT_EQ(Mixer().music, "") << "a loop left running would play over the next scene";
}

// The battery saver is off until the player turns it on; it is kept in the preference store,
// never in the save record, and the host hears of it every frame.
TEST_F(Settings, TheBatterySaverIsAPreferenceTheHostHearsOf) {
  Launch();
  EXPECT_EQ(game.State()["settings"]["batterySaver"], false);
  OpenSettings();
  Tap("BatterySaver/Toggle");
  EXPECT_EQ(
      game.GetScene().Find(std::string(kRows) + "BatterySaver/Toggle/Label")->GetComponent<Text>()->text,
      "On");
  EXPECT_EQ(game.State()["prefs"]["SettingsBatterySaver"], 1);
  EconomyManager::Instance->AddMoney(5, false);  // a save
  EXPECT_FALSE(nlohmann::json::parse(game.ReadFile("LocalFileName")).contains("batterySaver"));
  game.Relaunch(10);
  CloseWindows();
  EXPECT_TRUE(SettingsManager::Instance->GetBatterySaver());
  OpenSettings();
  Tap("BatterySaver/Toggle");
  EXPECT_FALSE(SettingsManager::Instance->GetBatterySaver());
}

struct ReminderCase {
  const char* row;
  const char* kind;
};

class ReminderSwitch : public Settings, public ::testing::WithParamInterface<ReminderCase> {};

// Every kind pending at once; switching one off takes its pending ones away, and no new one
// of that kind is scheduled while the others still are.
TEST_P(ReminderSwitch, OffWithdrawsThePendingOnesAndSchedulesNoMore) {
  const ReminderCase& c = GetParam();
  Launch();
  const auto scheduleAll = [&] {
    GoldenPrinterManager::Instance->StartTimer(12.0);
    NotificationsManager::Instance->SendDailyRewardNotification();
    game.Session().Background();
    game.Run(0.1);
  };
  scheduleAll();
  ASSERT_EQ(Pending(), (std::vector<std::string>{"dailyreward", "goldenprinter", "offlineearnings"}));
  game.Session().Foreground();
  game.Run(0.5);
  ASSERT_EQ(Pending(), (std::vector<std::string>{"dailyreward", "goldenprinter"}));
  game.Session().Background();
  game.Run(0.1);

  OpenSettings();
  Tap(std::string(c.row) + "/Toggle");
  EXPECT_EQ(game.GetScene().Find(std::string(kRows) + c.row + "/Toggle/Label")->GetComponent<Text>()->text,
            "Off");
  game.Run(0.5);  // the pending list arrives a frame or more later
  std::vector<std::string> others{"dailyreward", "goldenprinter", "offlineearnings"};
  std::erase(others, std::string(c.kind));
  EXPECT_EQ(Pending(), others);
  EXPECT_EQ(game.State()["settings"]["reminders"][c.kind], false);

  game.Session().Foreground();
  game.Run(0.5);
  CloseWindows();
  // Withdrawn again (the offline ones on coming back) and scheduled again: never the one off.
  NotificationsManager::Instance->CancelNotificationsOfKind("dailyreward");
  NotificationsManager::Instance->CancelNotificationsOfKind("goldenprinter");
  game.Run(0.5);
  ASSERT_TRUE(Pending().empty());
  scheduleAll();
  EXPECT_EQ(Pending(), others);

  // Off stays off at the next launch; on again, the kind is scheduled again.
  game.Relaunch(10);
  CloseWindows();
  EXPECT_FALSE(SettingsManager::Instance->IsReminderOn(c.kind));
  OpenSettings();
  Tap(std::string(c.row) + "/Toggle");
  EXPECT_TRUE(SettingsManager::Instance->IsReminderOn(c.kind));
}

// Off and on again brings back the reminder that was due, at the moment it was due, also when
// both taps come before the pending list of the withdrawal has arrived.
TEST_F(Settings, AReminderSwitchedOnAgainIsScheduledAgainForWhenItWasDue) {
  Launch();
  GoldenPrinterManager::Instance->StartTimer(12.0);
  NotificationsManager::Instance->SendDailyRewardNotification();
  game.Run(0.1);
  const auto triggers = [&] {
    std::map<std::string, std::string> byKind;
    const auto state = game.State();
    for (const auto& n : state["notifications"]) byKind[n["name"]] = n["trigger"];
    return byKind;
  };
  const auto due = triggers();
  ASSERT_EQ(due.size(), 2u);
  OpenSettings();
  Tap("GoldenReminder/Toggle");
  game.Run(0.5);
  EXPECT_EQ(triggers().count("goldenprinter"), 0u);
  Tap("GoldenReminder/Toggle");
  game.Run(0.5);
  EXPECT_EQ(triggers(), due) << "the golden reminder is back for when the prize is ready";
  Tap("GoldenReminder/Toggle");
  Tap("GoldenReminder/Toggle");
  game.Run(0.5);
  EXPECT_EQ(triggers(), due) << "a withdrawal answered after the switch came back takes nothing";
  // The daily reminder needs a claim to be due from; none was made, so none comes back.
  Tap("DailyReminder/Toggle");
  Tap("DailyReminder/Toggle");
  game.Run(0.5);
  EXPECT_EQ(triggers().count("dailyreward"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReminderSwitch,
                         ::testing::Values(ReminderCase{"OfflineReminder", "offlineearnings"},
                                           ReminderCase{"GoldenReminder", "goldenprinter"},
                                           ReminderCase{"DailyReminder", "dailyreward"}),
                         [](const auto& info) { return std::string(info.param.kind); });

TEST_F(Settings, ScientificNotationRewritesTheCountersAndPricesAtOnceAndStays) {
  game.WriteFile("LocalFileName",
                 R"({"upgradesLevels":["Profit:45","Printing Speed:1"],"currentCoins":0.0})");
  Launch();
  EconomyManager::Instance->AddMoney(1.234e15, true);
  EXPECT_EQ(game.State()["moneyText"], "1.23aa");
  const auto priceOf = [&](int tab, int row) {
    return game.State()["upgradeScreen"][tab]["rows"][row]["price"].get<std::string>();
  };
  const std::string profitPrice = priceOf(1, 0), speedPrice = priceOf(0, 0);
  ASSERT_EQ(profitPrice.find('e'), std::string::npos) << profitPrice;
  OpenSettings();
  Tap("Numbers/Toggle");
  EXPECT_EQ(game.GetScene().Find("Canvas/TopBar/Money/Text")->GetComponent<Text>()->text, "1.23e15");
  EXPECT_EQ(game.State()["settings"]["notation"], "scientific");
  EXPECT_NE(priceOf(1, 0).find('e'), std::string::npos) << priceOf(1, 0);
  EXPECT_EQ(priceOf(0, 0), speedPrice) << "a price below a thousand reads the same";
  Tap("Numbers/Toggle");
  EXPECT_EQ(priceOf(1, 0), profitPrice);
  Tap("Numbers/Toggle");
  game.Relaunch(5);
  EXPECT_EQ(NumberSystem::Notation(), NumberNotation::Scientific);
  game.Kill();
  EXPECT_EQ(NumberSystem::Notation(), NumberNotation::Suffixes)
      << "the next game starts from its own settings";
}

// Three sizes; each draws every text larger, stays after a relaunch, and the steps' ends say
// where they stand.
TEST_F(Settings, TheTextSizeGrowsEveryTextAndStays) {
  Launch();
  OpenSettings();
  const Canvas& canvas = *game.GetScene().Find("Canvas")->GetComponent<Canvas>();
  EXPECT_EQ(game.State()["settings"]["textSize"], "Normal");
  EXPECT_EQ(canvas.textScale, 1.0f);
  Tap("TextSize/Down");
  EXPECT_EQ(game.State()["toast"], "The game's own text size");
  Tap("TextSize/Up");
  Tap("TextSize/Up");
  EXPECT_EQ(game.State()["settings"]["textSize"], "Largest");
  EXPECT_EQ(game.GetScene().Find(std::string(kRows) + "TextSize/Value")->GetComponent<Text>()->text, "Largest");
  EXPECT_GT(canvas.textScale, 1.2f);
  Tap("TextSize/Up");
  EXPECT_EQ(game.State()["toast"], "The largest text size");
  EXPECT_EQ(game.State()["prefs"]["SettingsTextSize"], 2);
  game.Relaunch(5);
  EXPECT_EQ(game.GetScene().Find("Canvas")->GetComponent<Canvas>()->textScale, SettingsManager::kTextScales[2]);
  EXPECT_EQ(game.State()["settings"]["reducedMotion"], false);
}

TEST(ScientificNotation, TwoDecimalsAndThePowerOfTenFromAThousandUp) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1000.0, "1.00e3"},
      {1234.5, "1.23e3"},
      {9996.0, "1.00e4"},
      {1.234e15, "1.23e15"},
      {-12345.0, "-1.23e4"},
      {1.7976931348623157e308, "1.80e308"},
      {999.99, ""},
      // Rounded to the cent before the test for a thousand, as the suffix form is.
      {999.995, "1.00e3"},
      {-999.996, "-1.00e3"},
      {0.0, ""},
      {std::numeric_limits<double>::quiet_NaN(), ""},
      {std::numeric_limits<double>::infinity(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberSystem::Scientific(c.value), c.text) << c.value;
  const std::string small = NumberSystem::OutputTwoNumbers(12.5);
  NumberSystem::SetNotation(NumberNotation::Scientific);
  EXPECT_EQ(NumberSystem::OutputTwoNumbers(2.5e6), "2.50e6");
  EXPECT_EQ(NumberSystem::Output(2.5e6), "2.50e6");
  EXPECT_EQ(NumberSystem::OutputTwoNumbers(12.5), small) << "below a thousand both read alike";
  NumberSystem::SetNotation(NumberNotation::Suffixes);
  EXPECT_EQ(NumberSystem::OutputTwoNumbers(2.5e6), "2.50M");
}

// Each damaged value stands at its default on its own; the readable ones are kept. The saved
// record's own music volume and vibration are written back as they came.
TEST_F(Settings, ADamagedSettingFallsBackToItsDefaultAndTheRestStay) {
  game.WriteFile("preferences.json", R"({"ints":{"SettingsMusicVolume":250,"SettingsSoundVolume":30,
      "SettingsReminder.goldenprinter":0,"SettingsReminder.dailyreward":-1,"SettingsNumberNotation":3,
      "SettingsTextSize":7,"SettingsReducedMotion":2},
      "strings":{"SettingsVibration":"yes","SettingsReminder.offlineearnings":"0"}})");
  game.WriteFile("LocalFileName", R"({"musicVolume":0.25,"vibration":false,"upgradesLevels":[],
      "currentLevel":1,"currentCoins":100.0,"currentGems":0,"currentMergeObjects":[],"currentMergeLevel":1})");
  Launch();
  const auto settings = game.State()["settings"];
  EXPECT_EQ(settings["musicVolume"], 50);
  EXPECT_EQ(settings["soundVolume"], 30);
  EXPECT_EQ(settings["vibration"], true);
  EXPECT_EQ(settings["notation"], "suffixes");
  EXPECT_EQ(settings["textSize"], "Normal");
  EXPECT_EQ(settings["reducedMotion"], false);
  EXPECT_EQ(nlohmann::json(settings["reminders"]),
            (nlohmann::json{{"dailyreward", true}, {"goldenprinter", false}, {"offlineearnings", true}}));
  EXPECT_EQ(Mixer().musicVolume, 0.5f);
  EXPECT_EQ(Mixer().effectsVolume, 0.3f);

  OpenSettings();
  Tap("Vibration/Toggle");
  Tap("Music/Up");
  EconomyManager::Instance->AddMoney(5, false);  // a save
  const auto saved = nlohmann::json::parse(game.ReadFile("LocalFileName"));
  EXPECT_EQ(saved["musicVolume"], 0.25);
  EXPECT_EQ(saved["vibration"], false);
  EXPECT_EQ(game.State()["prefs"]["SettingsVibration"], 0);
  EXPECT_EQ(game.State()["prefs"]["SettingsMusicVolume"], 60);
}

}  // namespace
}  // namespace sh

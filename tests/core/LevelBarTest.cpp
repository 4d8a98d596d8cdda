// The level bar of the real scene: it fills over the level's fill time, gives way to the
// level-up button, and a tap takes the level-up, pays, saves and shows the payout window.
#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "core/NumberSystem.h"
#include "shell/WindowsManager.h"
#include "support/GameHarness.h"

namespace sh {
namespace {

constexpr const char* kButton = "Canvas/LevelBar/LevelUpButton";

// The loop is needed because closing one window can leave another open. The condition also tests
// Instance, so a scene without a manager ends it at once.
void CloseLaunchWindows() {
  while (WindowsManager::Instance && WindowsManager::Instance->IsAnyWindowOpen())
    WindowsManager::Instance->OnWindowClose();
}

// Only the level varies between saves. Coins, gems and owned objects start empty.
std::string Record(int level) {
  return R"({"musicVolume":1.0,"vibration":true,"upgradesLevels":[],"currentLevel":)" +
         std::to_string(level) +
         R"(,"currentCoins":0.0,"currentGems":0,"currentMergeObjects":[],"currentMergeLevel":1})";
}

// The dump is const, and nlohmann's const operator[] must not be given a missing key, so contains
// is asked first. A missing clip counts as zero.
int Sounds(const nlohmann::ordered_json& state, const std::string& clip) {
  return state["sounds"].contains(clip) ? state["sounds"][clip].get<int>() : 0;
}

TEST(LevelBarHud, TheButtonComesAfterTheFillTimeAndATapPaysSavesAndShowsThePayout) {
  test::GameHarness game;
  // The save has to exist before Launch, which reads the level from it.
  game.WriteFile("LocalFileName", Record(3));
  game.Launch();
  CloseLaunchWindows();
  EXPECT_EQ(game.State()["levelBar"]["text"], "Level 3");
  const double fillTime = LevelManager::Instance->LevelFillTime.Evaluate(3.0f);

  // At a steady rate the fill is now (T - 0.5) / T, which passes 0.9 only when the fill time T is
  // longer than 5 s.
  game.Run(fillTime - 0.5);
  auto bar = game.State()["levelBar"];
  EXPECT_FALSE(bar["buttonShown"]);
  EXPECT_GT(bar["fill"].get<float>(), 0.9f);
  EXPECT_LT(bar["fill"].get<float>(), 1.0f);
  EXPECT_TRUE(game.GetScene().Find("Canvas/LevelBar/LevelInfo")->ActiveSelf());

  // This carries the bar half a second past its fill time.
  game.Run(1.0);
  EXPECT_TRUE(game.State()["levelBar"]["buttonShown"]);
  EXPECT_FALSE(game.GetScene().Find("Canvas/LevelBar/LevelInfo")->ActiveSelf());
  // A player who does not tap keeps the button.
  game.Run(fillTime * 2);
  EXPECT_TRUE(game.State()["levelBar"]["buttonShown"]);
  EXPECT_EQ(LevelManager::Instance->CurrentLevel, 3);

  const int levelUpsBefore = Sounds(game.State(), "levelup");
  const double moneyBefore = game.State()["money"].get<double>();
  game.Tap(kButton);
  // The payout follows the level reached, 4, not the level 3 that was just finished.
  const double payout = GameManager::Instance->IncomeRate.Evaluate(4.0f) * 200.0f;
  const auto state = game.State();
  EXPECT_EQ(state["playerLevel"], 4);
  EXPECT_DOUBLE_EQ(state["money"].get<double>() - moneyBefore, payout);
  EXPECT_EQ(state["levelBar"]["text"], "Level 4");
  EXPECT_FALSE(state["levelBar"]["buttonShown"]);
  EXPECT_TRUE(game.GetScene().Find("Canvas/LevelBar/LevelInfo")->ActiveSelf());
  EXPECT_EQ(state["windows"]["shown"], "LevelUp");
  EXPECT_EQ(state["levelBar"]["coins"], NumberSystem::OutputTwoNumbers(payout));
  EXPECT_EQ(Sounds(state, "levelup"), levelUpsBefore + 1);

  // The file is read before Collect is tapped, so the tap on the level-up button alone must have
  // saved both the level and the payout.
  const auto saved = nlohmann::json::parse(game.ReadFile("LocalFileName"));
  EXPECT_EQ(saved["currentLevel"], 4);
  EXPECT_EQ(saved["currentCoins"], nlohmann::json(state["money"]));

  game.Tap("Canvas/Windows/LevelUp/Panel/Body/Collect");
  EXPECT_TRUE(game.State()["windows"]["shown"].is_null());
  // The bar runs again from empty at the new level.
  game.Run(1.0);
  // One second must be under a tenth of the level 4 fill time.
  EXPECT_LT(game.State()["levelBar"]["fill"].get<float>(), 0.1f);
}

// No game time is run after Launch, so the bar may hold only what the launch itself added.
TEST(LevelBarHud, ALoadedLevelShowsInTheTextWithTheBarEmpty) {
  test::GameHarness game;
  game.WriteFile("LocalFileName", Record(7));
  game.Launch();
  const auto bar = game.State()["levelBar"];
  EXPECT_EQ(bar["text"], "Level 7");
  EXPECT_LT(bar["fill"].get<float>(), 0.01f);
  EXPECT_FALSE(bar["buttonShown"]);
}

}  // namespace
}  // namespace sh

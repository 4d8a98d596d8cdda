// Taps on HUD pieces that have nothing to open still answer: the daily button says when the
// next reward comes, the level bar the time to its level-up, the boost gauge its factor.
#include <gtest/gtest.h>

#include <string>

#include "core/LevelManager.h"
#include "platform/services/DateTime.h"
#include "platform/ui/Widgets.h"
#include "shell/Toast.h"
#include "shell/WindowsManager.h"
#include "support/GameHarness.h"

namespace sh {
namespace {

// The fixture tests launch the game through the harness, close the windows that the launch opened,
// tap a scene path and read the answer from the State() JSON. The daily tests first store a claim
// time, because the launch has to find it in the preferences. The last test calls ShortDuration
// directly, with no game running.
constexpr const char* kDailyButton = "Canvas/BottomBar/DailyButton";
constexpr const char* kLevelBar = "Canvas/LevelBar/LevelInfo";

// Closes one window per pass until none is open; a null Instance ends the loop at once.
void CloseLaunchWindows() {
  while (WindowsManager::Instance && WindowsManager::Instance->IsAnyWindowOpen())
    WindowsManager::Instance->OnWindowClose();
}

class TapAnswers : public ::testing::Test {
 protected:
  // A game whose last daily claim lies `hoursAgo` before the launch.
  void LaunchClaimedAgo(double hoursAgo) {
    // Counted back from the harness's launch time, so 18.8 hours ago leaves 5.2 of 24 hours, read
    // as "5h 12m".
    const DateTime claim = game.nextLaunchAt + TimeSpan::FromHours(-hoursAgo);
    const nlohmann::json prefs = {{"ints", {{"PlayGameCount", 1}}},
                                  {"strings", {{"PlayDateOld", DateTimeText::Format(claim)}}}};
    game.WriteFile("preferences.json", prefs.dump());
    game.Launch();
    CloseLaunchWindows();
  }
  nlohmann::json Toast() { return game.State()["toast"]; }
  // A clip that never played has no entry in the counts and reads as 0.
  int Sounds(const std::string& clip) {
    const auto& counts = game.Backend().Sound().PlayCounts();
    const auto it = counts.find(clip);
    return it == counts.end() ? 0 : it->second;
  }

  test::GameHarness game;
};

TEST_F(TapAnswers, DailyWithNothingToClaimSaysWhenTheNextRewardComes) {
  LaunchClaimedAgo(18.8);  // 5 h 12 min to go
  EXPECT_EQ(Toast(), nullptr);
  game.Tap(kDailyButton);
  EXPECT_EQ(Toast(), "Next reward in 5h 12m");
  EXPECT_FALSE(WindowsManager::Instance->IsAnyWindowOpen());
  EXPECT_EQ(Sounds("click"), 1);
  // Toast before :: still names the type, since that lookup skips the fixture's method of the same
  // name.
  game.Run(Toast::kSeconds + 0.1);
  EXPECT_EQ(Toast(), nullptr) << "gone after a moment";
}

TEST_F(TapAnswers, DailyWithARewardOpensItsWindowAndSaysNothing) {
  LaunchClaimedAgo(30.0);
  game.Tap(kDailyButton);
  EXPECT_EQ(game.State()["windows"]["shown"], "DailyReward");
  EXPECT_EQ(Toast(), nullptr);
}

TEST_F(TapAnswers, DailyPastItsDayWhileTheGameStayedOpenWaitsForTheNextVisit) {
  // Only 3.6 seconds short of 24 hours, so the ten-second run crosses the mark with the game open.
  LaunchClaimedAgo(23.999);
  game.Run(10);
  game.Tap(kDailyButton);
  EXPECT_EQ(Toast(), "Next reward on your next visit");
}

// The time the bar gives is the time the level-up takes: the button comes within a second
// of it, and not before.
TEST_F(TapAnswers, TheLevelBarTellsTheTimeToTheLevelUp) {
  game.Launch();
  CloseLaunchWindows();
  game.Run(3);
  game.Tap(kLevelBar);
  const nlohmann::json hint = game.State()["levelBar"]["timeHint"];
  ASSERT_TRUE(hint.is_string());
  const std::string text = hint.get<std::string>();
  ASSERT_EQ(text.rfind("Next level in ", 0), 0u) << text;
  ASSERT_EQ(text.back(), 's') << text;
  // stoi stops at the first non-digit, so this needs a time under a minute: "45s" gives 45.
  const int seconds = std::stoi(text.substr(std::string("Next level in ").size()));
  EXPECT_FALSE(game.GetScene().Find(std::string(kLevelBar) + "/Track/Text")->GetComponent<Text>()->enabled);
  // For a hint of 12 the button must be hidden at 11 seconds and shown at 12.1.
  game.Run(seconds - 1.0);
  EXPECT_FALSE(game.State()["levelBar"]["buttonShown"].get<bool>()) << text;
  game.Run(1.1);
  EXPECT_TRUE(game.State()["levelBar"]["buttonShown"].get<bool>()) << text;
  EXPECT_EQ(game.State()["levelBar"]["timeHint"], nullptr);
  EXPECT_TRUE(game.GetScene().Find(std::string(kLevelBar) + "/Track/Text")->GetComponent<Text>()->enabled);
}

TEST_F(TapAnswers, TheBoostGaugeShowsTheFactor) {
  game.Launch();
  CloseLaunchWindows();
  EXPECT_EQ(game.State()["boost"]["factorText"], "×1.0");
  game.Tap("Canvas/Booster/Boost");
  EXPECT_EQ(game.State()["boost"]["factorText"], "×1.3");
  game.Tap("Canvas/Booster/Boost");
  // Three taps read 1.8, not 1.9, so the first tap's 0.3 is no fixed step.
  game.Tap("Canvas/Booster/Boost");
  EXPECT_EQ(game.State()["boost"]["factorText"], "×1.8");
  game.Run(2);
  EXPECT_EQ(game.State()["boost"]["factorText"], "×1.0");
}

TEST(ShortDuration, ReadsLikeTheHud) {
  // Part seconds round up before the split, so 59.5 becomes "1m 0s". Negatives read as zero, and
  // 1e300 reads as a billion seconds would.
  const std::pair<double, const char*> cases[] = {{0, "0s"},         {0.2, "1s"},     {45, "45s"},
                                                  {59.5, "1m 0s"},   {200, "3m 20s"}, {3600, "1h 0m"},
                                                  {18720, "5h 12m"}, {-5, "0s"},      {1e300, "277777h 46m"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(ShortDuration(seconds), text) << seconds;
}

}  // namespace
}  // namespace sh

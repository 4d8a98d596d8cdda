// Stored times further ahead of the clock than one cycle: set on a clock that was wrong (a
// device once set to 2036), or an older file's date read in another language's form. They
// count as now for that cycle, so nothing is locked for years and nothing is paid twice.
#include <gtest/gtest.h>

#include "rewards/RewardsScene.h"

namespace sh::test {
namespace {

constexpr double kHour = 3600.0;
const TimeSpan kTenYears = TimeSpan::FromHours(24.0 * 3652);

int DailyAvailable(GameHarness& game) { return game.State()["dailyReward"]["available"].get<int>(); }
std::string GoldenLabel(GameHarness& game) { return game.State()["goldenPrinter"]["claimLabel"]; }
double OfflinePaid(GameHarness& game) { return game.State()["offlineEarnings"]["lastPaid"].get<double>(); }

TEST(StoredTimesAhead, ADailyClaimAheadOfTheClockWaitsOneDayNotYears) {
  struct Case {
    const char* name;
    TimeSpan ahead;
    int nextDayOffers;  // what a launch a day (and a minute) later offers
  };
  const Case cases[] = {
      {"ten years ahead", kTenYears, 4},
      {"a day and an hour ahead", TimeSpan::FromHours(25), 4},
      {"an hour ahead (within a day: waits for it)", TimeSpan::FromHours(1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    PrefsFile prefs;
    prefs.ints["PlayGameCount"] = 3;
    prefs.strings["PlayDateOld"] = DateTimeText::Format(game.nextLaunchAt + c.ahead);
    prefs.WriteTo(game);
    game.WriteFile("LocalFileName", kStartedGame);
    game.Launch();
    EXPECT_EQ(DailyAvailable(game), 0) << "nothing today";
    game.Relaunch(24 * kHour + 60 - game.GetScene().Time());
    EXPECT_EQ(DailyAvailable(game), c.nextDayOffers);
  }
}

TEST(StoredTimesAhead, AGoldenTimerEndingBeyondOneWaitIsReadyNow) {
  struct Case {
    const char* name;
    TimeSpan ahead;
    const char* label;
  };
  const Case cases[] = {
      {"ten years ahead", kTenYears, "Open"},
      {"thirteen hours ahead", TimeSpan::FromHours(13), "Open"},
      {"eleven hours ahead (a running wait)", TimeSpan::FromHours(11), "Waiting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    PrefsFile prefs;
    prefs.ints["PlayGameCount"] = 1;
    prefs.strings["PlayDateOld"] = DateTimeText::Format(game.nextLaunchAt);
    prefs.strings["GoldenPrinterStarted"] = "true";
    prefs.strings["GoldenPrinterTimer"] = DateTimeText::Format(game.nextLaunchAt + c.ahead);
    prefs.WriteTo(game);
    game.WriteFile("LocalFileName", kStartedGame);
    game.Launch();
    RunFixedTicks(game, 3);
    EXPECT_EQ(GoldenLabel(game), c.label);
    // And the next launch agrees: the end now stored is within one wait.
    game.Relaunch(60);
    RunFixedTicks(game, 3);
    EXPECT_EQ(GoldenLabel(game), c.label);
  }
}

TEST(StoredTimesAhead, OfflineEarningsPaidUntilAheadOfTheClockPayNothingNowAndTheNextStretchInFull) {
  GameHarness game;
  PrefsFile prefs;
  prefs.ints["PlayGameCount"] = 1;
  prefs.strings["PlayDateOld"] = DateTimeText::Format(game.nextLaunchAt);
  prefs.strings["LastTimeOnline"] = DateTimeText::Format(game.nextLaunchAt + TimeSpan::FromHours(-2));
  prefs.strings["OfflineEarningsPaidUntil"] = DateTimeText::Format(game.nextLaunchAt + kTenYears);
  prefs.WriteTo(game);
  game.WriteFile("LocalFileName", kStartedGame);
  game.Launch();
  EXPECT_EQ(OfflinePaid(game), 0.0) << "the two hours may have been paid on the wrong clock";
  game.Relaunch(3 * kHour);
  EXPECT_GT(OfflinePaid(game), 0.0) << "three hours away pay as usual";
}

}  // namespace
}  // namespace sh::test

// Offline earnings across launches: what the time away pays, what the window says, and the
// stretches that pay nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/EconomyManager.h"
#include "core/NumberSystem.h"
#include "rewards/OfflineEarningsUI.h"
#include "rewards/RewardsScene.h"

namespace sh::test {
namespace {

constexpr double kMinute = 60.0;
constexpr double kHour = 3600.0;

double Pay(double hours) { return EconomyManager::Instance->GetMoneyMadeInHours(static_cast<float>(hours)); }
double Paid(GameHarness& game) { return game.State()["offlineEarnings"]["lastPaid"].get<double>(); }
bool OfflineWindowRequested(GameHarness& game) {
  const auto windows = Windows(game);
  return std::find(windows.begin(), windows.end(), "OfflineEarnings") != windows.end();
}

struct AwayCase {
  const char* name;
  double awaySeconds;
  double paidHours;  // 0: nothing paid, no window
  const char* awayLine;
};

TEST(OfflineEarnings, PaysTheTimeAwayUpToTwoHours) {
  const AwayCase cases[] = {
      {"just under six minutes", 5 * kMinute + 59, 0.0, ""},
      {"six minutes", 6 * kMinute, 0.1, "You have been away for: 0d 0h 6m\nMaximum away time is 2h"},
      {"an hour and two minutes", kHour + 2 * kMinute, 62.0 / 60.0,
       "You have been away for: 0d 1h 2m\nMaximum away time is 2h"},
      {"two and a half hours", 2.5 * kHour, 2.0,
       "You have been away for: 0d 2h 30m\nMaximum away time is 2h"},
      {"a day and an hour", 25 * kHour, 2.0, "You have been away for: 1d 1h 0m\nMaximum away time is 2h"},
  };
  for (const AwayCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    game.Launch();
    EXPECT_EQ(Paid(game), 0.0) << "a first launch has no time of leaving";
    game.Relaunch(c.awaySeconds);
    const double expected = c.paidHours > 0 ? Pay(c.paidHours) : 0.0;
    EXPECT_EQ(Paid(game), expected);
    EXPECT_EQ(game.State()["money"].get<double>(), expected);
    EXPECT_EQ(OfflineWindowRequested(game), c.paidHours > 0);
    EXPECT_EQ(game.State()["offlineEarnings"]["awayText"], c.awayLine);
    if (c.paidHours > 0) {
      EXPECT_GT(expected, 0.0);
      EXPECT_EQ(TextAt(game, std::string(kOfflineWindow) + "/Panel/Body/Amount"),
                NumberSystem::OutputTwoNumbers(expected));
      // The offline window was asked for first; the daily window waits behind it.
      EXPECT_EQ(Windows(game), (std::vector<std::string>{"OfflineEarnings", "DailyReward"}));
    }
  }
}

TEST(OfflineEarnings, ATimeOfLeavingAheadOfTheClockPaysOnlyOnceTheClockPassesIt) {
  GameHarness game;
  game.Launch();
  game.Relaunch(-kHour);  // the clock was moved back an hour
  EXPECT_EQ(Paid(game), 0.0);
  EXPECT_FALSE(OfflineWindowRequested(game));
  // Ended without a quit, so the time of leaving stays an hour ahead; half an hour past it:
  game.Kill();
  game.Relaunch(kHour + 30 * kMinute);
  EXPECT_EQ(Paid(game), Pay(0.5));
}

TEST(OfflineEarnings, AStretchIsPaidOnceEvenWhenTheGameEndsWithoutQuitting) {
  GameHarness game;
  game.Launch();
  game.Relaunch(3 * kHour);
  EXPECT_EQ(Paid(game), Pay(2.0));
  const double afterFirst = game.State()["money"].get<double>();
  // A crash keeps "LastTimeOnline" from three hours ago; only the ten minutes since the
  // payment are new.
  game.Kill();
  game.Relaunch(10 * kMinute);
  EXPECT_EQ(Paid(game), Pay(10.0 / 60.0));
  EXPECT_EQ(game.State()["money"].get<double>(), afterFirst + Pay(10.0 / 60.0));
}

TEST(OfflineEarnings, AnUnreadableTimeOfLeavingPaysNothing) {
  GameHarness game;
  PrefsFile prefs;
  prefs.strings["LastTimeOnline"] = "the day before yesterday";
  prefs.WriteTo(game);
  game.Launch();
  EXPECT_EQ(Paid(game), 0.0);
  EXPECT_FALSE(OfflineWindowRequested(game));
  EXPECT_EQ(game.State()["money"].get<double>(), 0.0);
}

TEST(OfflineEarnings, TimeInTheBackgroundPaysAtTheNextLaunchOnlyMeasuredFromLeaving) {
  GameHarness game;
  game.Launch();
  game.Run(1.0);
  const std::string leftAt = DateTimeText::Format(game.Now());
  game.Session().Background();
  game.Session().AdvanceClock(3 * kHour);
  game.Session().Foreground();
  game.Run(1.0);
  EXPECT_EQ(game.State()["money"].get<double>(), 0.0);
  EXPECT_FALSE(OfflineWindowRequested(game));
  EXPECT_EQ(Pref(game, "LastTimeOnline"), leftAt) << "coming back leaves the time of leaving alone";

  game.Kill();
  game.Relaunch(0);
  EXPECT_EQ(Paid(game), Pay(2.0));
  EXPECT_EQ(game.State()["offlineEarnings"]["awayText"],
            "You have been away for: 0d 3h 0m\nMaximum away time is 2h");
}

}  // namespace
}  // namespace sh::test

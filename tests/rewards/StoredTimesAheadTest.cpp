// The one clock rule of the timed rewards. A stored time (a golden end, the last daily claim,
// the time of leaving or of the last payment) that lies ahead of the clock by less than a
// week was stored on a clock that has since gone back: it is kept, so nothing is ready before
// its time, and a clock moved back and then forward again pays nothing early. One further
// ahead (a device once set to 2100) counts as now, so nothing is locked for more than one wait.
#include <gtest/gtest.h>

#include "rewards/GoldenPrinterManager.h"
#include "rewards/RewardsScene.h"
#include "rewards/TimeManager.h"

namespace sh::test {
namespace {

constexpr double kHour = 3600.0;
constexpr double kDaySeconds = 24 * kHour;

int DailyAvailable(GameHarness& game) { return game.State()["dailyReward"]["available"].get<int>(); }
std::string GoldenLabel(GameHarness& game) { return game.State()["goldenPrinter"]["claimLabel"]; }
double OfflinePaid(GameHarness& game) { return game.State()["offlineEarnings"]["lastPaid"].get<double>(); }

// What the player is offered at a launch: the golden label after a few ticks, the daily day,
// the time away paid.
struct LaunchOffers {
  std::string golden;
  int daily;
  double paid;
};
LaunchOffers OffersAtLaunch(GameHarness& game) {
  RunFixedTicks(game, 3);
  return {GoldenLabel(game), DailyAvailable(game), OfflinePaid(game)};
}

// Quits and launches again at `when` on the clock, wherever that lies.
void RelaunchAtTime(GameHarness& game, DateTime when) { game.Relaunch((when - game.Now()).TotalSeconds()); }

// Claimed day 2 at T, armed the golden printer at T (ready at T + 12 h), left at T + 60 s.
PrefsFile PlayedAtTime(DateTime t) {
  PrefsFile prefs;
  prefs.ints["PlayGameCount"] = 2;
  prefs.strings["PlayDateOld"] = DateTimeText::Format(t);
  prefs.strings["GoldenPrinterStarted"] = "true";
  prefs.strings["GoldenPrinterTimer"] = DateTimeText::Format(t + TimeSpan::FromHours(12));
  prefs.strings["LastTimeOnline"] = DateTimeText::Format(t + TimeSpan::FromSeconds(60));
  return prefs;
}

TEST(ClockRoundTrips, BackAndForthAgainPaysNothingEarly) {
  struct Case {
    const char* name;
    double back;  // seconds the clock goes back at the second launch
  };
  for (const Case c : {Case{"1 s", 1}, Case{"30 s", 30}, Case{"13 h", 13 * kHour}, Case{"25 h", 25 * kHour},
                       Case{"3 days", 3 * kDaySeconds}}) {
    SCOPED_TRACE(std::string("back by ") + c.name);
    GameHarness game;
    const DateTime t = game.nextLaunchAt;
    PlayedAtTime(t).WriteTo(game);
    game.WriteFile("LocalFileName", kStartedGame);

    game.nextLaunchAt = t + TimeSpan::FromSeconds(60 - c.back);
    game.Launch();
    LaunchOffers offers = OffersAtLaunch(game);
    EXPECT_EQ(offers.golden, "Waiting");
    EXPECT_EQ(offers.daily, 0);
    EXPECT_EQ(offers.paid, 0.0);
    game.Run(60);

    // Forward again, two minutes after the first game was left.
    RelaunchAtTime(game, t + TimeSpan::FromSeconds(180));
    offers = OffersAtLaunch(game);
    EXPECT_EQ(offers.golden, "Waiting");
    EXPECT_EQ(offers.daily, 0);
    EXPECT_EQ(offers.paid, 0.0) << "two minutes away pay nothing, however the clock went meanwhile";

    // Each at its time, no sooner.
    RelaunchAtTime(game, t + TimeSpan::FromSeconds(12 * kHour - 30));
    EXPECT_EQ(OffersAtLaunch(game).golden, "Waiting");
    RelaunchAtTime(game, t + TimeSpan::FromSeconds(12 * kHour + 30));
    EXPECT_EQ(OffersAtLaunch(game).golden, "Open");
    RelaunchAtTime(game, t + TimeSpan::FromSeconds(kDaySeconds - 30));
    EXPECT_EQ(OffersAtLaunch(game).daily, 0);
    RelaunchAtTime(game, t + TimeSpan::FromSeconds(kDaySeconds + 30));
    EXPECT_EQ(OffersAtLaunch(game).daily, 3);
  }
}

// Opened at T, and "Restart" pressed in a game whose clock went back a day: the new wait
// counts from the latest time the game had seen, not from the clock that went back.
TEST(ClockRoundTrips, ARestartOnAClockThatWentBackWaitsAFullWaitFromTheLatestTimeSeen) {
  GameHarness game;
  const DateTime t = game.nextLaunchAt;
  PrefsFile prefs = PlayedAtTime(t + TimeSpan::FromHours(-12));
  prefs.strings["GoldenPrinterOpened"] = prefs.strings["GoldenPrinterTimer"];
  prefs.strings["LastTimeOnline"] = DateTimeText::Format(t);
  prefs.WriteTo(game);
  game.WriteFile("LocalFileName", kStartedGame);

  game.nextLaunchAt = t + TimeSpan::FromHours(-24);
  game.Launch();
  ASSERT_EQ(OffersAtLaunch(game).golden, "Restart");
  game.Tap(kGoldenButton);
  game.Tap(kClaim);
  RelaunchAtTime(game, t + TimeSpan::FromSeconds(12 * kHour - 30));
  EXPECT_EQ(OffersAtLaunch(game).golden, "Waiting");
  RelaunchAtTime(game, t + TimeSpan::FromSeconds(12 * kHour + 30));
  EXPECT_EQ(OffersAtLaunch(game).golden, "Open");
}

TEST(StoredTimesAhead, WithinAWeekTheyAreKeptBeyondItTheyCountAsNow) {
  struct Case {
    const char* name;
    TimeSpan ahead;
    // A day and a minute later: what the daily offers; twelve hours and a minute later: the golden label.
    int dailyNextDay;
    const char* goldenAfterOneWait;
  };
  const Case cases[] = {
      {"in 2100", TimeSpan::FromHours(24.0 * 365 * 74), 3, "Open"},
      {"eight days ahead", TimeSpan::FromHours(8 * 24), 3, "Open"},
      {"six days ahead", TimeSpan::FromHours(6 * 24), 0, "Waiting"},
      {"thirteen hours ahead", TimeSpan::FromHours(13), 0, "Waiting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    const DateTime t = game.nextLaunchAt;
    PlayedAtTime(t + c.ahead).WriteTo(game);
    game.WriteFile("LocalFileName", kStartedGame);
    game.Launch();
    const LaunchOffers now = OffersAtLaunch(game);
    EXPECT_EQ(now.golden, "Waiting");
    EXPECT_EQ(now.daily, 0);
    EXPECT_EQ(now.paid, 0.0);
    RelaunchAtTime(game, t + TimeSpan::FromSeconds(12 * kHour + 60));
    EXPECT_EQ(OffersAtLaunch(game).golden, c.goldenAfterOneWait);
    RelaunchAtTime(game, t + TimeSpan::FromSeconds(kDaySeconds + 60));
    EXPECT_EQ(OffersAtLaunch(game).daily, c.dailyNextDay);
  }
}

TEST(StoredTimesAhead, AClockThatWentBackPaysTimeAwayOnlyForTheTimeReallyAway) {
  GameHarness game;
  const DateTime t = game.nextLaunchAt;
  PrefsFile prefs;
  prefs.ints["PlayGameCount"] = 1;
  prefs.strings["PlayDateOld"] = DateTimeText::Format(t);
  prefs.strings["LastTimeOnline"] = DateTimeText::Format(t);
  prefs.WriteTo(game);
  game.WriteFile("LocalFileName", kStartedGame);
  // Left at T; one launch with the clock a day back; then ten minutes after T.
  game.nextLaunchAt = t + TimeSpan::FromHours(-24);
  game.Launch();
  EXPECT_EQ(OfflinePaid(game), 0.0);
  RelaunchAtTime(game, t + TimeSpan::FromSeconds(600));
  const double tenMinutes = OfflinePaid(game);
  EXPECT_GT(tenMinutes, 0.0);
  // Ten minutes of income, not two hours: the launch in between stored its time of leaving on
  // the clock that was a day back, and the paid-up-to mark kept the later time it had seen.
  game.Relaunch(2 * kHour + 60);
  EXPECT_NEAR(OfflinePaid(game) / tenMinutes, 12.0, 0.5);
}

TEST(StoredTimesAhead, OfflineEarningsPaidUntilFarAheadPayNothingNowAndTheNextStretchInFull) {
  GameHarness game;
  PrefsFile prefs;
  prefs.ints["PlayGameCount"] = 1;
  prefs.strings["PlayDateOld"] = DateTimeText::Format(game.nextLaunchAt);
  prefs.strings["LastTimeOnline"] = DateTimeText::Format(game.nextLaunchAt + TimeSpan::FromHours(-2));
  prefs.strings["OfflineEarningsPaidUntil"] =
      DateTimeText::Format(game.nextLaunchAt + TimeSpan::FromHours(24.0 * 3652));
  prefs.WriteTo(game);
  game.WriteFile("LocalFileName", kStartedGame);
  game.Launch();
  EXPECT_EQ(OfflinePaid(game), 0.0) << "the two hours may have been paid on the wrong clock";
  game.Relaunch(3 * kHour);
  EXPECT_GT(OfflinePaid(game), 0.0) << "three hours away pay as usual";
}

}  // namespace
}  // namespace sh::test

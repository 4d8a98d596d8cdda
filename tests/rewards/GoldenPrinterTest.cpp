// The golden printer in the real scene: the first short wait of a new game, the prize, the
// re-arming with its reminder, and stored timers that cannot be trusted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "rewards/GoldenPrinterManager.h"
#include "rewards/GoldenPrinterUI.h"
#include "rewards/RewardsScene.h"

namespace sh::test {
namespace {

constexpr double kHour = 3600.0;

// Each call takes a fresh snapshot of the state, so values read before and after a step can be
// compared.
nlohmann::json Golden(GameHarness& game) { return game.State()["goldenPrinter"]; }
std::string Label(GameHarness& game) { return Golden(game)["claimLabel"]; }
std::string TimeLeft(GameHarness& game) { return Golden(game)["timeLeftText"]; }
bool Pulsing(GameHarness& game) { return Golden(game)["pulsing"]; }

// Claimed today, so no daily window stands in front of the golden printer's.
PrefsFile ClaimedToday(const GameHarness& game) {
  // Returned without being written, so a test can add its own timer values before calling WriteTo.
  PrefsFile prefs;
  prefs.ints["PlayGameCount"] = 1;
  prefs.strings["PlayDateOld"] = DateTimeText::Format(game.nextLaunchAt);
  return prefs;
}

void OpenWindow(GameHarness& game) {
  game.Tap(kGoldenButton);
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(Windows(game), std::vector<std::string>{"GoldenPrinter"});
}

// A snapshot of everything a prize can change, plus the running number of saves. Tests take one
// before and one after a step and compare the differences.
struct Balances {
  double money;
  int gems;
  size_t objects;
  int saves;
};
Balances BalancesOf(GameHarness& game) {
  const auto state = game.State();
  return {state["money"].get<double>(), state["gems"].get<int>(), state["mergeObjects"].size(),
          state["saves"].get<int>()};
}

TEST(GoldenPrinter, ANewGameOffersItsFirstPrizeAfterAFewSecondsAndOpeningPaysBothPrizes) {
  GameHarness game;
  ClaimedToday(game).WriteTo(game);
  game.Launch();
  RunFixedTicks(game, 1);
  EXPECT_EQ(TimeLeft(game), "Time left: ") << "the first poll after arming only loads the end time";
  EXPECT_EQ(Label(game), "Waiting");
  RunFixedTicks(game, 1);
  // The first wait is 0.001 hours, or 3.6 seconds. Fractions are cut off, so the text shows 3 or 2
  // depending on how much of it has already passed.
  EXPECT_THAT(TimeLeft(game), testing::AnyOf("Time left: 0:00:02", "Time left: 0:00:03"));
  EXPECT_FALSE(Pulsing(game));
  EXPECT_EQ(Reminders(game).count("goldenprinter"), 0u) << "a wait of 0.001 hours has no reminder";

  // Four seconds outlast the wait of 3.6.
  game.Run(4.0);
  EXPECT_EQ(TimeLeft(game), "Time left: Reward Available");
  EXPECT_EQ(Label(game), "Open");
  EXPECT_TRUE(Pulsing(game)) << "the pulse starts with the window closed";

  OpenWindow(game);
  // Taken once the window is open, so the differences come from the claim alone.
  const Balances before = BalancesOf(game);
  game.Tap(kClaim);
  const Balances after = BalancesOf(game);
  const bool money =
      after.money == before.money + GoldenPrinterManager::kPrizeMoney && after.gems == before.gems;
  const bool gems =
      after.gems == before.gems + GoldenPrinterManager::kPrizeGems && after.money == before.money;
  // Each flag also requires the other currency to be unchanged, so paying both or neither leaves
  // both false and fails.
  EXPECT_TRUE(money != gems) << "exactly one currency prize";
  EXPECT_EQ(after.objects, before.objects + 1);
  // The granted object is appended to the list, and its entry is its level, 1.
  EXPECT_EQ(game.State()["mergeObjects"].back(), 1);
  EXPECT_EQ(after.saves, before.saves + 2) << "each grant saves";
  EXPECT_EQ(Label(game), "Restart");
  const GoldenPrinterUI& ui = *GoldenPrinterUI::Instance;
  for (const Image* slot : ui.Slots) EXPECT_TRUE(slot->Owner().ActiveSelf());
  EXPECT_NE(ui.Slots[0]->picture, nullptr);

  // The end time has still passed, so later polls could turn the label back to Open; running on
  // shows that they do not.
  game.Run(2.0);
  EXPECT_EQ(Label(game), "Restart") << "the opened prize is not offered again while the window waits";
  EXPECT_EQ(BalancesOf(game).gems, after.gems);
}

TEST(GoldenPrinter, APrizeOpenedBeforeAQuitIsNotOfferedAgainAndRestartArmsTwelveHours) {
  GameHarness game;
  ClaimedToday(game).WriteTo(game);
  game.Launch();
  game.Run(4.0);
  OpenWindow(game);
  game.Tap(kClaim);
  const Balances opened = BalancesOf(game);

  game.Relaunch(60);
  // Longer than the first wait, so a relaunch that armed a new short timer would show Open by now.
  game.Run(5.0);
  EXPECT_EQ(Label(game), "Restart");
  EXPECT_EQ(TimeLeft(game), "Time left: 0:00:00");
  EXPECT_FALSE(Pulsing(game));
  const Balances relaunched = BalancesOf(game);
  EXPECT_EQ(relaunched.gems, opened.gems);
  EXPECT_EQ(relaunched.objects, opened.objects);

  OpenWindow(game);
  const DateTime restartedAt = game.Now();
  // The same button opens, restarts or starts depending on the state; here it arms the next wait
  // and pays nothing.
  game.Tap(kClaim);
  RunFixedTicks(game, 2);
  EXPECT_EQ(Label(game), "Waiting");
  EXPECT_THAT(TimeLeft(game), testing::StartsWith("Time left: 11:59:5"));
  // The prefix leaves the last digit open, since a little time has passed since the restart; the
  // length makes sure that exactly one digit follows.
  EXPECT_EQ(TimeLeft(game).size(), std::string("Time left: 11:59:50").size());
  for (const Image* slot : GoldenPrinterUI::Instance->Slots) EXPECT_FALSE(slot->Owner().ActiveSelf());
  const auto reminders = Reminders(game);
  ASSERT_EQ(reminders.count("goldenprinter"), 1u);
  EXPECT_EQ(reminders.find("goldenprinter")->second,
            FormatIsoDateTime((restartedAt + TimeSpan::FromHours(12)).WholeSeconds()));

  // A timer armed after the opened one is a timer like any other.
  game.Relaunch(12 * kHour);
  // The wait is over at launch, but the label changes only once the timer has been polled.
  game.Run(1.0);
  EXPECT_EQ(Label(game), "Open");
  EXPECT_TRUE(Pulsing(game));
}

TEST(GoldenPrinter, AStoredTimerThatIsMissingOrUnreadableOffersStart) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> stored;
  };
  const Case cases[] = {
      {"never armed", {}},
      {"armed flag not \"true\"",
       {{"GoldenPrinterStarted", "True"}, {"GoldenPrinterTimer", "12/23/2026 11:00:00"}}},
      {"unreadable end time", {{"GoldenPrinterStarted", "true"}, {"GoldenPrinterTimer", "half past never"}}},
      {"no end time", {{"GoldenPrinterStarted", "true"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    // A game already under way does not get the short first wait of a new one, which would
    // otherwise arm the timer and hide the Start label.
    game.WriteFile("LocalFileName", kStartedGame);
    PrefsFile prefs = ClaimedToday(game);
    // The insert keeps entries that are already there, so a case can add timer values but not
    // replace the claim date.
    prefs.strings.insert(c.stored.begin(), c.stored.end());
    prefs.WriteTo(game);
    game.Launch();
    RunFixedTicks(game, 3);
    EXPECT_EQ(Label(game), "Start");
    EXPECT_FALSE(Pulsing(game));

    OpenWindow(game);
    game.Tap(kClaim);
    RunFixedTicks(game, 2);
    EXPECT_EQ(Label(game), "Waiting");
    EXPECT_EQ(Pref(game, "GoldenPrinterStarted"), "true");
    // This wait is long enough for a reminder, unlike the few seconds of a new game.
    EXPECT_EQ(Reminders(game).count("goldenprinter"), 1u);
  }
}

TEST(GoldenPrinter, ThePrizeDrawGivesFiveGemsOrFiveThousandMoneyAndAlwaysALevelOneObject) {
  GameHarness game;
  ClaimedToday(game).WriteTo(game);
  game.Launch();
  std::set<std::string> outcomes;
  for (int draw = 0; draw < 40; ++draw) {
    const Balances before = BalancesOf(game);
    // Called directly, without window or timer, so that one launch can make many draws.
    GoldenPrinterManager::Instance->OpenPrize();
    const Balances after = BalancesOf(game);
    const double money = after.money - before.money;
    const int gems = after.gems - before.gems;
    // Exact comparison of doubles works here because balances of this size in whole units have no
    // rounding error.
    ASSERT_TRUE((money == 5000 && gems == 0) || (money == 0 && gems == 5))
        << money << " money, " << gems << " gems";
    outcomes.insert(gems ? "gems" : "money");
    ASSERT_EQ(after.objects, before.objects + 1);
  }
  // If the odds are even, 40 draws that all agree have a chance of about 2 in a trillion, so a
  // failure points to the draw and not to luck.
  EXPECT_EQ(outcomes.size(), 2u) << "both prizes come up";
}

TEST(GoldenPrinter, TheCountdownShowsWholeHoursThenMinutesAndSecondsOfTwoDigits) {
  // 303 seconds is 5 minutes and 3 seconds, padded to 05:03. Half a second is cut to zero rather
  // than rounded up, and 26 hours stay 26 instead of turning into a day and 2 hours.
  const std::pair<double, const char*> cases[] = {
      {303, "0:05:03"}, {0.5, "0:00:00"}, {12 * kHour - 1, "11:59:59"}, {26 * kHour + 61, "26:01:01"}};
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(GoldenPrinterManager::FormatTimeLeft(TimeSpan::FromSeconds(seconds)), text) << seconds;
}

}  // namespace
}  // namespace sh::test

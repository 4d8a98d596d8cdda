// The daily reward across launches: which day is offered when, the tiles, the claim and
// what it stores, and stored values that cannot be trusted.
#include <gtest/gtest.h>

#include <climits>

#include "core/NumberSystem.h"
#include "platform/engine/DebugLog.h"
#include "rewards/DailyReward.h"
#include "rewards/DailyRewardObjectUI.h"
#include "rewards/RewardsScene.h"

namespace sh::test {
namespace {

constexpr double kMinute = 60.0;
constexpr double kHour = 3600.0;
constexpr int kTiles = 7;

// Zero means nothing can be claimed now; otherwise this is the day counted from 1, so day n
// belongs to tile n - 1.
int Available(GameHarness& game) { return game.State()["dailyReward"]["available"].get<int>(); }
bool DailyWindowRequested(GameHarness& game) {
  const auto windows = Windows(game);
  return std::find(windows.begin(), windows.end(), "DailyReward") != windows.end();
}

// Tile `claimable` (0-based) is enlarged and takes taps; every other tile is still.
void ExpectClaimableTile(GameHarness& game, int claimable) {
  for (int i = 0; i < kTiles; ++i) {
    SCOPED_TRACE("tile " + std::to_string(i));
    SceneObject& tile = ObjectAt(game, TilePath(i));
    const bool current = i == claimable;
    // The scales are compared exactly, so an animation still under way on a tile would fail here.
    EXPECT_EQ(tile.transform.localScale, current ? Vec3(1.1f, 1.05f, 1.0f) : Vec3(1.0f));
    EXPECT_EQ(tile.GetComponent<Button>()->interactable, current);
  }
}

TEST(DailyReward, TheFirstLaunchOffersTheFirstDayAndTheClaimPaysStoresAndReminds) {
  GameHarness game;
  game.Launch();
  EXPECT_EQ(Available(game), 1);
  // Comparing the whole list also proves that no other window is open beside it.
  EXPECT_EQ(Windows(game), std::vector<std::string>{"DailyReward"});
  ExpectClaimableTile(game, 0);
  const DailyReward& daily = *DailyReward::Instance;
  for (int i = 0; i < kTiles; ++i) {
    const DailyRewardObject& reward = daily.DailyRewards[i];
    // Gems are written in plain digits, while money goes through the game's number format.
    const std::string amount = reward.RewardType == DailyRewardType::Gems
                                   ? std::to_string(reward.Amount)
                                   : NumberSystem::OutputTwoNumbers(reward.Amount);
    EXPECT_EQ(TextAt(game, TilePath(i) + "/Day"), "Day" + std::to_string(i + 1));
    EXPECT_EQ(TextAt(game, TilePath(i) + "/Amount"), "+" + amount);
    EXPECT_EQ(ObjectAt(game, TilePath(i) + "/Background/Gem").ActiveSelf(),
              reward.RewardType == DailyRewardType::Gems);
    EXPECT_EQ(ObjectAt(game, TilePath(i) + "/Background/Coin").ActiveSelf(),
              reward.RewardType == DailyRewardType::Coins);
  }
  const DailyRewardObject& first = daily.DailyRewards[0];
  ASSERT_EQ(first.RewardType, DailyRewardType::Coins) << "the assets' first day pays money";

  game.Tap(TilePath(0));
  const DateTime claimedAt = game.Now();
  EXPECT_EQ(Windows(game), std::vector<std::string>{"DailyRewardClaimed"});
  EXPECT_EQ(TextAt(game, std::string(kClaimedWindow) + "/Panel/Body/Amount"),
            NumberSystem::OutputTwoNumbers(first.Amount));
  EXPECT_TRUE(ObjectAt(game, std::string(kClaimedWindow) + "/Panel/Body/Coin").ActiveSelf());
  EXPECT_FALSE(ObjectAt(game, std::string(kClaimedWindow) + "/Panel/Body/Gem").ActiveSelf());
  // A new game starts with no money, so the balance equals the reward itself.
  EXPECT_EQ(game.State()["money"].get<double>(), first.Amount);
  EXPECT_EQ(game.State()["prefs"]["PlayGameCount"], 1);
  EXPECT_EQ(Pref(game, "PlayDateOld"), DateTimeText::Format(claimedAt));
  const auto reminders = Reminders(game);
  ASSERT_EQ(reminders.count("dailyreward"), 1u);
  // The reminder is due 24 hours after the claim, the moment the next day opens, and is compared
  // in whole seconds.
  EXPECT_EQ(reminders.find("dailyreward")->second,
            FormatIsoDateTime((claimedAt + TimeSpan::FromHours(24)).WholeSeconds()));

  // The tile is spent: nothing claims the day twice, and the bar button no longer reopens it.
  EXPECT_EQ(Available(game), 0);
  EXPECT_FALSE(ObjectAt(game, TilePath(0)).GetComponent<Button>()->interactable);
  // The tile is already off straight after the tap, but the bar button is read only after the game
  // has run for a moment.
  game.Run(0.1);
  EXPECT_FALSE(ObjectAt(game, kDailyButton).GetComponent<Button>()->interactable);
}

TEST(DailyReward, DaysCountInWholeDaysSinceTheClaim) {
  struct Case {
    const char* name;
    // Seconds from the claim to the next launch. The cases sit on both sides of each boundary:
    // below 24 hours nothing is offered, from 24 up to 48 the next day is, and at 48 the streak is
    // lost.
    double sinceClaim;
    int offered;
  };
  const Case cases[] = {
      {"a minute short of a day", 23 * kHour + 59 * kMinute, 0},
      {"one day", 24 * kHour, 2},
      {"a minute short of two days", 47 * kHour + 59 * kMinute, 2},
      {"two days: the cycle starts over", 48 * kHour, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    game.Launch();
    game.Tap(TilePath(0));
    const DateTime claimedAt = game.Now();
    // Empties the log so that a message from the first launch, which also offers day 1, cannot
    // satisfy the check below.
    DebugLog::Clear();
    // Takes off whatever clock time has already passed since the claim, so the new launch falls
    // exactly sinceClaim seconds after it.
    game.Relaunch(c.sinceClaim - (game.Now() - claimedAt).TotalSeconds());
    EXPECT_EQ(Available(game), c.offered);
    EXPECT_EQ(DailyWindowRequested(game), c.offered > 0);
    if (c.offered > 0) ExpectClaimableTile(game, c.offered - 1);
    // The message marks a start at day 1, here after a broken streak; continuing with day 2 must
    // not write it.
    EXPECT_EQ(DebugLog::Contains(" actual reward is : 1"), c.offered == 1);
  }
}

// Stored values written by an older run, another culture or a damaged file.
TEST(DailyReward, StoredValuesDecideTheDayAndUntrustworthyOnesOfferNothingTwice) {
  struct Case {
    const char* name;
    // Positive values lie in the past; a negative one puts the claim ahead of the clock.
    std::optional<double> claimHoursAgo;  // nullopt: the text below
    const char* claimText;
    int storedCount;
    int offered;
    int lastReward;
  };
  // At 25 hours the stored count decides: 3 offers day 4, while 7, anything larger or a negative
  // count resets to 0 and offers day 1. INT_MAX also guards against adding 1 before the range is
  // checked. A claim in the future keeps its count but offers nothing, so turning the clock back
  // gains no extra reward.
  const Case cases[] = {
      {"the fourth day after the third", 25, "", 3, 4, 3},
      {"the last day after the sixth", 25, "", 6, 7, 6},
      {"a completed cycle starts over", 25, "", 7, 1, 0},
      {"a count beyond the cycle", 25, "", 999, 1, 0},
      {"the largest count", 25, "", INT_MAX, 1, 0},
      {"a negative count", 25, "", -5, 1, 0},
      {"a claim ten hours ahead of the clock", -10, "", 3, 0, 3},
      {"a claim thirty hours ahead of the clock", -30, "", 3, 0, 3},
      {"an unreadable claim time counts as none", std::nullopt, "yesterday-ish", 3, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    PrefsFile prefs;
    prefs.ints["PlayGameCount"] = c.storedCount;
    // The sign is flipped to go back in time: 25 becomes launch minus 25 hours, and -10 becomes
    // launch plus 10.
    prefs.strings["PlayDateOld"] =
        c.claimHoursAgo ? DateTimeText::Format(game.nextLaunchAt + TimeSpan::FromHours(-*c.claimHoursAgo))
                        : c.claimText;
    // The stored values must be in place before the launch reads them.
    prefs.WriteTo(game);
    game.Launch();
    EXPECT_EQ(Available(game), c.offered);
    // Checked apart from the offer, because an unreadable claim time offers day 1 yet leaves the
    // stored count of 3 as it was.
    EXPECT_EQ(DailyReward::Instance->lastReward, c.lastReward);
    EXPECT_EQ(DailyWindowRequested(game), c.offered > 0);
  }
}

TEST(DailyReward, ClaimingTheLastDayPaysGemsAndStoresTheEndOfTheCycle) {
  GameHarness game;
  PrefsFile prefs;
  prefs.ints["PlayGameCount"] = 6;
  // Thirty hours lies between one and two days, so the streak of six goes on to the seventh day.
  prefs.strings["PlayDateOld"] = DateTimeText::Format(game.nextLaunchAt + TimeSpan::FromHours(-30));
  prefs.WriteTo(game);
  game.Launch();
  ExpectClaimableTile(game, 6);
  const DailyRewardObject& last = DailyReward::Instance->DailyRewards[6];
  ASSERT_EQ(last.RewardType, DailyRewardType::Gems) << "the assets' last day pays gems";

  game.Tap(TilePath(6));
  EXPECT_EQ(game.State()["gems"].get<int>(), last.Amount);
  // A gem day must leave the money alone, so a reward paid in both currencies fails here.
  EXPECT_EQ(game.State()["money"].get<double>(), 0.0);
  EXPECT_EQ(TextAt(game, std::string(kClaimedWindow) + "/Panel/Body/Amount"), std::to_string(last.Amount));
  EXPECT_TRUE(ObjectAt(game, std::string(kClaimedWindow) + "/Panel/Body/Gem").ActiveSelf());
  EXPECT_FALSE(ObjectAt(game, std::string(kClaimedWindow) + "/Panel/Body/CoinsBackground").ActiveSelf());
  // The claim stores 7 rather than going back to 0; the cycle starts over at the next launch,
  // which finds the count complete.
  EXPECT_EQ(game.State()["prefs"]["PlayGameCount"], 7);

  game.Relaunch(24 * kHour);
  EXPECT_EQ(Available(game), 1);
}

TEST(DailyReward, ADailyWindowClosedWithoutClaimingComesBackFromTheBarAndAtTheNextLaunch) {
  GameHarness game;
  game.Launch();
  game.Tap(std::string(kDailyWindow) + "/Panel/Close");
  EXPECT_TRUE(Windows(game).empty());
  game.Tap(kDailyButton);
  EXPECT_EQ(Windows(game), std::vector<std::string>{"DailyReward"});
  game.Tap(std::string(kDailyWindow) + "/Panel/Close");
  // Closing the window stores no claim date, so the day stays open.
  EXPECT_EQ(Pref(game, "PlayDateOld"), "<absent>");

  // An hour is too short for a new day after a claim, so an offer here shows that closing did not
  // count as one.
  game.Relaunch(kHour);
  EXPECT_EQ(Available(game), 1);
}

}  // namespace
}  // namespace sh::test

/*
 * Drives the economy of a CoreScene and checks what a change of balance sets off: an update event,
 * a coin sound, a save. The fixture counts events, while CoreScene supplies the sound counts, the
 * save counter and the file system the record lands in. The flag on AddMoney and AddGems separates
 * a restore (true), which raises only the event, from a gain (false), which also sounds and saves.
 * The income tests then set the profit curve and the cup's price before Start and compare the
 * money made in a number of hours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/CoreScene.h"

namespace sh::test {
namespace {

class EconomyTest : public ::testing::Test {
 protected:
  // Start raises each event twice by itself, so the listeners go on afterwards and the counters
  // begin a test at 0.
  void SetUp() override {
    core.Start();
    core.economy->OnMoneyUpdates.AddListener([this] { ++moneyEvents; });
    core.economy->OnGemsUpdates.AddListener([this] { ++gemEvents; });
  }
  CoreScene core;
  int moneyEvents = 0;
  int gemEvents = 0;
};

TEST_F(EconomyTest, SpendingNeedsTheMoneyAndNeitherSoundsNorSaves) {
  core.economy->currentMoney = 100;
  EXPECT_TRUE(core.economy->HasMoney(100));
  // The comparison has no tolerance: a price a ten-millionth above the balance is refused.
  EXPECT_FALSE(core.economy->HasMoney(100.0000001));

  // A price above the balance takes nothing, not even the 100 that is there, and raises no event.
  core.economy->RemoveMoney(100.5);
  EXPECT_EQ(core.economy->currentMoney, 100);
  EXPECT_EQ(moneyEvents, 0);

  core.economy->RemoveMoney(100);
  EXPECT_EQ(core.economy->currentMoney, 0);
  EXPECT_EQ(moneyEvents, 1);

  // Writing the field directly raises no event, so gemEvents is still 0 after the refused removal.
  core.economy->currentGems = 5;
  core.economy->RemoveGems(6);
  EXPECT_EQ(gemEvents, 0);
  core.economy->RemoveGems(5);
  EXPECT_EQ(core.economy->currentGems, 0);
  EXPECT_EQ(gemEvents, 1);
  EXPECT_EQ(core.Sounds("coin"), 0);
  EXPECT_EQ(core.save->saveCount, 0);
}

TEST_F(EconomyTest, ARealGainSoundsAndSavesTheNewBalanceARestoreDoesNeither) {
  core.economy->AddMoney(5000, true);
  core.economy->AddGems(3, true);
  EXPECT_EQ(moneyEvents, 1);
  EXPECT_EQ(gemEvents, 1);
  EXPECT_EQ(core.Sounds("coin"), 0);
  EXPECT_EQ(core.save->saveCount, 0);
  EXPECT_FALSE(core.fs.Exists(core.SavePath()));

  core.economy->AddMoney(5000, false);
  EXPECT_EQ(core.economy->currentMoney, 10000);
  EXPECT_EQ(moneyEvents, 2);
  EXPECT_EQ(core.Sounds("coin"), 1);
  EXPECT_EQ(core.save->saveCount, 1);
  std::string error;
  // The record must already hold the gain: 5000 + 5000 = 10000, so the balance changes before the
  // save is written.
  const auto saved = nlohmann::json::parse(*core.fs.ReadFile(core.SavePath(), error));
  EXPECT_EQ(saved["currentCoins"], 10000.0);
  EXPECT_EQ(saved["currentGems"], 3);

  core.economy->AddGems(2, false);
  EXPECT_EQ(core.Sounds("coin"), 2);
  EXPECT_EQ(core.save->saveCount, 2);
  EXPECT_EQ(core.economy->GetCurrentGemsText(), "5");
}

// The save file cannot carry NaN or an infinity; a refused save would lose every later gain.
TEST_F(EconomyTest, TheBalancesStayFiniteAndInRange) {
  constexpr double kMax = std::numeric_limits<double>::max();
  // A value that is not finite is dropped whole, without an event. Removing minus infinity would
  // otherwise be an infinite gain.
  core.economy->AddMoney(std::nan(""), false);
  core.economy->AddMoney(std::numeric_limits<double>::infinity(), false);
  core.economy->RemoveMoney(-std::numeric_limits<double>::infinity());
  EXPECT_EQ(core.economy->currentMoney, 0);
  EXPECT_EQ(moneyEvents, 0);

  core.economy->AddMoney(kMax, false);
  // The plain sum of two largest doubles is infinity; the balance stops at the largest finite
  // value instead. Removing -kMax is the same addition by another route.
  core.economy->AddMoney(kMax, false);
  EXPECT_EQ(core.economy->currentMoney, kMax);
  core.economy->RemoveMoney(-kMax);
  EXPECT_EQ(core.economy->currentMoney, kMax);
  std::string error;
  const auto saved = nlohmann::json::parse(*core.fs.ReadFile(core.SavePath(), error));
  EXPECT_EQ(saved["currentCoins"].get<double>(), kMax);

  core.economy->AddGems(std::numeric_limits<int>::max(), true);
  core.economy->AddGems(10, true);
  EXPECT_EQ(core.economy->currentGems, std::numeric_limits<int>::max());
  core.economy->currentGems = 0;
  // 0 minus the smallest int is 2147483648, one more than an int holds, so the result is held at
  // 2147483647.
  core.economy->RemoveGems(std::numeric_limits<int>::min());
  EXPECT_EQ(core.economy->currentGems, std::numeric_limits<int>::max());
}

TEST(EconomyStart, BothEventsFireOnceAtStartWithoutSoundOrSave) {
  CoreScene core;
  int money = 0, gems = 0;
  // Unlike in the fixture, the listeners go on before Start, so that its own events are counted.
  core.economy->OnMoneyUpdates.AddListener([&] { ++money; });
  core.economy->OnGemsUpdates.AddListener([&] { ++gems; });
  core.Start();
  // Once from the economy's own start, once from the load of the (absent) record.
  EXPECT_EQ(money, 2);
  EXPECT_EQ(gems, 2);
  EXPECT_EQ(core.Sounds("coin"), 0);
  EXPECT_EQ(core.save->saveCount, 0);
}

struct IncomeCase {
  float hours;
  float profitFactor;
  double cupPrice;
  double expected;
};

class IncomeTest : public ::testing::TestWithParam<IncomeCase> {};

TEST_P(IncomeTest, OneCupPerWholeMinuteAtTheProfitFactor) {
  const IncomeCase& c = GetParam();
  CoreScene core;
  // The two keys differ so that the level read matters: 120 cups at 10 and a factor of 1.5 make
  // 1800, while the key at 0 would give 1200.
  core.game->IncomeRate = Curve({{0, 1, 0, 0}, {1, c.profitFactor, 0, 0}});  // "Profit" starts at 1
  core.game->AvailableObjects[0].ObjectPrice = c.cupPrice;
  core.Start();
  EXPECT_DOUBLE_EQ(core.economy->GetMoneyMadeInHours(c.hours), c.expected) << c.hours << " hours";
}

// Hours become whole minutes, rounded down: 0.1 hours are 6 cups at 10, so 60. Negative hours and
// NaN count as none. The huge case stops at 2147483520 cups, which is 2^31 - 128, the largest
// float below 2^31.
INSTANTIATE_TEST_SUITE_P(Economy, IncomeTest,
                         ::testing::Values(IncomeCase{2.0f, 1.5f, 10, 1800},
                                           IncomeCase{0.1f, 1.0f, 10, 60},  // 6 objects
                                           IncomeCase{0.01f, 1.0f, 10, 0},  // 36 s: no whole minute
                                           IncomeCase{0.0f, 1.0f, 10, 0}, IncomeCase{-1.0f, 1.0f, 10, 0},
                                           IncomeCase{std::numeric_limits<float>::quiet_NaN(), 1.0f, 10, 0},
                                           IncomeCase{1e30f, 1.0f, 1, 2147483520.0}));

TEST(Income, TwoHoursAreTheIncomeOf120Minutes) {
  CoreScene core;
  core.game->IncomeRate = Curve::Constant(1.7f);
  core.game->AvailableObjects[0].ObjectPrice = 12.5;
  core.Start();
  EXPECT_DOUBLE_EQ(core.economy->GetMoneyMadeInTwoHours(), core.economy->GetMoneyMadeInHours(2.0f));
  // The factor is widened from float, as 1.7f is not quite 1.7: a double 1.7 would give 2550 and
  // miss by more than the comparison allows.
  EXPECT_DOUBLE_EQ(core.economy->GetMoneyMadeInTwoHours(), 12.5 * static_cast<double>(1.7f) * 120);
}

TEST(Income, ValuesTheCupWhateverIsPrinted) {
  CoreScene core;
  core.Start();
  // Level 3 prints the Chess Pawn at 200, yet the hour still pays 60 cups at 10 each, 600.
  core.merger->currentLevel = 3;
  EXPECT_DOUBLE_EQ(core.economy->GetMoneyMadeInHours(1.0f), 600);
}

}  // namespace
}  // namespace sh::test

/*
 * Drives the level bar's logic tick by tick, without windows or taps. The fixture sets a constant
 * fill time and adds its counter before Start. The fill rises to 1, the next tick swaps it for the
 * waiting value and raises OnPreLevelUp, and the tests then invoke OnLevelUp where a player would
 * tap.
 */
#include <gtest/gtest.h>

#include "core/CoreScene.h"

namespace sh::test {
namespace {

class LevelBar : public ::testing::Test {
 protected:
  void SetUp() override {
    core.level->LevelFillTime = Curve::Constant(0.5f);
    core.level->OnPreLevelUp.AddListener([this] { ++preLevelUps; });
    core.Start();
  }
  CoreScene core;
  int preLevelUps = 0;
};

TEST_F(LevelBar, FillsInTheFillTimeThenWaitsForThePlayerOnce) {
  int ticks = 0;
  // The cap of 1000 ticks makes a bar that never fills fail instead of hanging.
  while (core.level->currentFillAmount < 1.0f && ticks < 1000) {
    core.Ticks(1);
    ++ticks;
  }
  // 0.5 s of 0.02 s steps; float sums may need one more step to reach 1.
  EXPECT_GE(ticks, 25);
  EXPECT_LE(ticks, 26);
  EXPECT_EQ(preLevelUps, 0);
  core.Ticks(1);
  EXPECT_EQ(preLevelUps, 1);
  EXPECT_EQ(core.level->currentFillAmount, LevelManager::kWaiting);
  // Ten more seconds, twenty fill times, must not repeat the event.
  core.Ticks(500);
  EXPECT_EQ(preLevelUps, 1);
  EXPECT_EQ(core.level->CurrentLevel, 1);
}

TEST_F(LevelBar, TheLevelUpPaysTheIncomeFactorOfTheNewLevelTimes200) {
  // IncomeRate(L) = L, so the payout at level 4 tells which level it was computed at.
  core.game->IncomeRate = Curve::Linear(0, 0, 100, 100);
  core.level->SetCurrentLevel(3);
  // 40 ticks are 0.8 s, enough for the 0.5 s fill and the tick that starts the wait.
  core.Ticks(40);
  ASSERT_EQ(core.level->currentFillAmount, LevelManager::kWaiting);

  core.level->OnLevelUp.Invoke();
  EXPECT_EQ(core.level->CurrentLevel, 4);
  EXPECT_EQ(core.level->currentFillAmount, 0.0f);
  // 4 * 200 = 800; the old level would have paid 600.
  EXPECT_NEAR(core.economy->currentMoney, 800, 1e-3);
  EXPECT_EQ(core.Sounds("coin"), 1);
  EXPECT_EQ(core.save->saveCount, 1);
  EXPECT_EQ(core.level->GetMoneyOnLevelUp(), core.economy->currentMoney);
  // And the bar runs again.
  core.Ticks(1);
  EXPECT_GT(core.level->currentFillAmount, 0.0f);
}

TEST_F(LevelBar, SettingTheLevelEmptiesTheBar) {
  core.Ticks(10);
  core.level->SetCurrentLevel(7);
  EXPECT_EQ(core.level->GetCurrentLevel(), 7);
  EXPECT_EQ(core.level->currentFillAmount, 0.0f);
}

TEST(LevelBarCurve, AFillTimeOfZeroOrLessFillsAtOnceInsteadOfDraining) {
  CoreScene core;
  core.level->LevelFillTime = Curve::Constant(-3.0f);
  int pre = 0;
  core.level->OnPreLevelUp.AddListener([&] { ++pre; });
  core.Start();
  // One tick fills the bar and the second raises the event.
  core.Ticks(2);
  EXPECT_EQ(pre, 1);
}

}  // namespace
}  // namespace sh::test

// The balance simulator's model of the printing line against the stepped game: over one game
// hour the money the timelines predict is within 1 % of what the real scene earns, at 1, 10 and
// 50 printers in a fresh workshop and at one printer with every upgrade at its maximum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "support/GameHarness.h"
#include "tools/PrinterCycleModel.h"
#include "tools/Workshop.h"

namespace sh {
namespace {

struct ModelCase {
  int printers;
  bool late;
};

class BalanceModelTest : public ::testing::TestWithParam<ModelCase> {};

// A game hour of fifty printers takes seven minutes in the debug build and longer under the
// sanitizers; those check ten game minutes of it.
#ifdef NDEBUG
constexpr double kRowSeconds = 3600;
#else
constexpr double kRowSeconds = 600;
#endif

TEST_P(BalanceModelTest, TheModelEarnsWithinOnePercentOfTheSteppedGameInAnHour) {
  const double kHour = GetParam().printers >= 50 ? kRowSeconds : 3600;
  test::GameHarness harness;
  harness.Launch();
  GameManager& game = *GameManager::Instance;
  balance::SetUpWorkshop(game, GetParam().printers, GetParam().late);
  const double before = EconomyManager::Instance->currentMoney;
  const double model = balance::ModelMoney(game, GetParam().printers, kHour);
  harness.Run(kHour);
  const double stepped = EconomyManager::Instance->currentMoney - before;
  std::printf("%d printers%s: stepped %.0f, model %.0f (%+.2f %%)\n", GetParam().printers,
              GetParam().late ? ", late" : "", stepped, model, 100 * (model - stepped) / stepped);
  ASSERT_GT(stepped, 0);
  EXPECT_LT(std::abs(model - stepped) / stepped, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Workshops, BalanceModelTest,
                         ::testing::Values(ModelCase{1, false}, ModelCase{10, false}, ModelCase{50, false},
                                           ModelCase{1, true}));

TEST(BalanceModel, LegTicksFollowTheGamesFloatSum) {
  EXPECT_EQ(balance::LegTicks(60.0f, 60.0f), 50);  // the one-second return leg
  EXPECT_EQ(balance::LegTicks(7.5f, 60.0f), 400);  // an 8-second print
  EXPECT_GT(balance::LegTicks(0.0f, 60.0f), 1000000);
}

}  // namespace
}  // namespace sh

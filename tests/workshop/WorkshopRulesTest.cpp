// The long game's arithmetic: the worth each blueprint needs (the early steps, then the long
// run's), what a workshop's worth draws up beyond the best so far, the bonus and price scale
// of a bigger workshop, what a workshop is worth, and what the perks pay.
#include <gtest/gtest.h>

#include <cmath>

#include "core/GameManager.h"
#include "scene/WorkshopConfig.h"
#include "support/GameHarness.h"
#include "workshop/WorkshopRules.h"

namespace sh {
namespace {

workshop::Rules SimpleRules() {
  workshop::Rules rules;
  rules.firstWorth = 100;
  rules.earlyStep = 10;
  rules.worth = 1e5;
  rules.worthStep = 2;
  rules.incomeStep = 2;
  rules.paceStep = 0.5;
  rules.nightShift = {{0.25, 8}, {1.0, 12}};
  rules.goldenHours = {9, 6};
  rules.goldenTwins = {2};
  return rules;
}

TEST(WorkshopRules, EachBlueprintAsksForMoreThanTheOneBefore) {
  const workshop::Rules rules = SimpleRules();
  // The lesser of 100 x 10^k and 1e5 x 2^k: 100, 1000, 10000, 1e5, 1e6, then 3.2e6, 6.4e6, ...
  const double needs[] = {100, 1000, 10000, 1e5, 1e6, 3.2e6, 6.4e6};
  for (int k = 0; k < 7; ++k) EXPECT_DOUBLE_EQ(workshop::CupsForNext(rules, k), needs[k]) << k;
  struct Case {
    double worth;
    int reached;
  };
  for (const Case c : {Case{0, 0}, Case{99.99, 0}, Case{100, 1}, Case{999, 1}, Case{1000, 2}, Case{99999, 3},
                       Case{1e5, 4}, Case{3.19e6, 5}, Case{3.2e6, 6}, Case{6.4e6, 7}})
    EXPECT_EQ(workshop::BlueprintsReached(rules, c.worth), c.reached) << c.worth;
  EXPECT_EQ(workshop::BlueprintsReached(rules, 1e300), workshop::MostBlueprints(rules));
  EXPECT_LT(workshop::IncomeBonus(rules, workshop::MostBlueprints(rules)), 1e251) << "far inside a double";
  EXPECT_EQ(workshop::BlueprintsReached(rules, std::nan("")), 0);
}

TEST(WorkshopRules, AWorkshopDrawsUpWhatItReachesBeyondTheBestSoFarCountedInItsObjects) {
  const workshop::Rules rules = SimpleRules();
  workshop::State state;
  EXPECT_EQ(workshop::BlueprintsFor(rules, state, 1000, 1), 2);
  state.blueprints = 2;
  EXPECT_EQ(workshop::BlueprintsFor(rules, state, 1000, 1), 0) << "no better than the best so far";
  EXPECT_EQ(workshop::BlueprintsFor(rules, state, 10000, 1), 1);
  // Opened printing an object worth 4.5 Cups: 10000 in money is 2222 Cups.
  EXPECT_EQ(workshop::BlueprintsFor(rules, state, 10000, 4.5), 0);
  EXPECT_DOUBLE_EQ(workshop::WorthForNext(rules, 2, 4.5), 45000);
}

TEST(WorkshopRules, ABiggerWorkshopSellsForMoreAndCostsNearlyAsMuchMore) {
  const workshop::Rules rules = SimpleRules();
  EXPECT_EQ(workshop::IncomeBonus(rules, 0), 1.0);
  EXPECT_EQ(workshop::PriceScale(rules, 0), 1.0);
  EXPECT_DOUBLE_EQ(workshop::IncomeBonus(rules, 3), 8.0);
  EXPECT_DOUBLE_EQ(workshop::PriceScale(rules, 3), 8.0 / 2.5);  // the pace: 1 + 0.5 x 3
  EXPECT_TRUE(std::isfinite(workshop::IncomeBonus(rules, 100000)));
  EXPECT_TRUE(std::isfinite(workshop::PriceScale(rules, 100000)));
}

TEST(WorkshopRules, PerksPayTheirLevelAndNothingWithout) {
  const workshop::Rules rules = SimpleRules();
  EXPECT_EQ(workshop::NightShiftPay(rules, 0, 3600, 100), 0.0);
  EXPECT_DOUBLE_EQ(workshop::NightShiftPay(rules, 1, 3600, 100), 0.25 * 100 * 3600);
  EXPECT_DOUBLE_EQ(workshop::NightShiftPay(rules, 1, 20 * 3600.0, 100), 0.25 * 100 * 8 * 3600)
      << "8 h at most";
  EXPECT_DOUBLE_EQ(workshop::NightShiftPay(rules, 5, 20 * 3600.0, 100), 100 * 12 * 3600.0)
      << "the last level";
  EXPECT_EQ(workshop::NightShiftPay(rules, 1, -5, 100), 0.0);
  EXPECT_EQ(workshop::GoldenPrinterHours(rules, 0, 12), 12);
  EXPECT_EQ(workshop::GoldenPrinterHours(rules, 2, 12), 6);
  EXPECT_EQ(workshop::GoldenPrizeObjects(rules, 0, 1), 1);
  EXPECT_EQ(workshop::GoldenPrizeObjects(rules, 1, 1), 2);
}

// Worth: money and every level bought at its price, above the levels the workshop opened with.
TEST(WorkshopRules, AWorkshopIsWorthItsMoneyAndWhatItsUpgradesCost) {
  test::GameHarness harness;
  harness.Launch();
  GameManager& game = *GameManager::Instance;
  const workshop::Rules rules = ReadWorkshopRules(harness.Session().Config());
  workshop::State state;
  EXPECT_DOUBLE_EQ(workshop::Worth(game, 50, rules, state), 50) << "a new game's levels were not bought";
  SaveablePrinterUpgrade& printers = *game.GetPrinterUpgradeByName(upgrade_names::kNumberOfPrinters);
  const double first = printers.GetUpgradePriceAtLevel(1), second = printers.GetUpgradePriceAtLevel(2);
  printers.CurrentLevel = 3;
  EXPECT_DOUBLE_EQ(workshop::Worth(game, 50, rules, state), 50 + first + second);
  // Opened with Head Start at level 1 (five printers): those were given.
  state.openedWithHeadStart = 1;
  printers.CurrentLevel = 6;
  EXPECT_DOUBLE_EQ(workshop::Worth(game, 0, rules, state), printers.GetUpgradePriceAtLevel(5));
  const std::vector<std::string> lines = workshop::NewWorkshopLevels(game, rules, 1);
  EXPECT_EQ(lines.size(), 6u) << "a line for every upgrade: an empty list would be a new game's";
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Number Of Printers:5"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Profit:1"), lines.end());
}

}  // namespace
}  // namespace sh

/*
 * Checks the price, the purchase and the sounds of upgrades, with a fresh CoreScene in each test.
 * The price comes from the game's cost curve at the upgrade's current level. TryToUpgrade compares
 * it with the economy's money, then takes it and raises the level. The maximum level, the event,
 * saving and sound play no part in that call.
 */
#include <gtest/gtest.h>

#include "core/CoreScene.h"
#include "core/NumberSystem.h"

namespace sh::test {
namespace {

TEST(UpgradePrice, IsTheBasePriceTimesTheCostCurveAtTheOwnLevel) {
  CoreScene core;
  // Rises from 1 at level 0 to 2.5 at level 10, so level 4 gives 1.6 and a price of 32.
  core.game->CostRate = Curve::Linear(0, 1, 10, 2.5f);
  SaveablePrinterUpgrade& speed = core.Upgrade("Printing Speed");  // base 20
  for (const int level : {0, 1, 4, 10, 30}) {
    speed.CurrentLevel = level;
    const double factor = static_cast<double>(core.game->CostRate.Evaluate(static_cast<float>(level)));
    EXPECT_EQ(speed.GetUpgradePrice(), 20.0 * factor) << "level " << level;
    EXPECT_EQ(speed.GetUpgradePriceText(), NumberSystem::OutputTwoNumbers(20.0 * factor));
  }
  EXPECT_EQ(speed.GetUpgradeDefaultPrice(), 20);
  EXPECT_EQ(speed.GetUpgradeName(), "Printing Speed");
}

TEST(UpgradePurchase, TakesExactlyThePriceAndRaisesTheLevelOnly) {
  CoreScene core;
  core.Start();
  SaveablePrinterUpgrade& profit = core.Upgrade("Profit");  // base 40, flat cost curve
  int events = 0;
  profit.OnUpgradeLevelUp.AddListener([&] { ++events; });

  core.economy->currentMoney = 39.99;
  EXPECT_FALSE(profit.TryToUpgrade());
  EXPECT_EQ(profit.CurrentLevel, 1);
  EXPECT_EQ(core.economy->currentMoney, 39.99);

  core.economy->currentMoney = 40;
  EXPECT_TRUE(profit.TryToUpgrade());
  EXPECT_EQ(profit.CurrentLevel, 2);
  EXPECT_EQ(core.economy->currentMoney, 0);

  // No maximum here: that is the upgrade screen's test.
  profit.CurrentLevel = profit.PrinterUpgrade->Upgrade_MaxLevel;
  // The first purchase spent everything, so the money is filled up again.
  core.economy->currentMoney = 40;
  EXPECT_TRUE(profit.TryToUpgrade());
  EXPECT_EQ(events, 0);
  EXPECT_EQ(core.save->saveCount, 0);
  EXPECT_EQ(core.Sounds("upgrade"), 0);
}

TEST(UpgradeSound, AnUpgradePlaysThePressAndTheUpgradeTogether) {
  CoreScene core;
  core.audio->PlayOnUpgradeEffect();
  core.audio->PlayOnLevelUpEffect();
  core.audio->PlayOnButtonPressEffect();
  // One click comes from the upgrade effect and one from the button press; the level-up effect
  // adds none.
  EXPECT_EQ(core.Sounds("click"), 2);
  EXPECT_EQ(core.Sounds("upgrade"), 1);
  EXPECT_EQ(core.Sounds("levelup"), 1);
}

}  // namespace
}  // namespace sh::test

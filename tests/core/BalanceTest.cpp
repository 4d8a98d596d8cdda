// The early game as a new player meets it, on the real scene with the real printers: the
// numbers of assets/game.json must keep the first purchase within about a minute and show every
// kind of upgrade within ten (docs/balance.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "support/GameHarness.h"
#include "upgrades/SaveablePrinterUpgrade.h"
#include "upgrades/UpgradeManagerUI.h"

namespace sh::test {
namespace {

double CheapestPrice() {
  double cheapest = std::numeric_limits<double>::infinity();
  for (const PrinterUpgradeCategory& category : GameManager::Instance->UpgradesCategories)
    for (const SaveablePrinterUpgrade& upgrade : category.Category_Items)
      cheapest = std::min(cheapest, upgrade.GetUpgradePrice());
  return cheapest;
}

// Buys through the upgrade screen's own sequence, cheapest first, as long as money allows.
void BuyCheapest(Scene& scene, std::set<std::string>& bought) {
  for (;;) {
    UpgradeManagerUI* best = nullptr;
    for (UpgradeManagerUI* row : scene.FindObjectsOfType<UpgradeManagerUI>())
      if (row->upgradeItem && row->CanUpgradeUpgradeable() &&
          (!best || row->upgradeItem->GetUpgradePrice() < best->upgradeItem->GetUpgradePrice()))
        best = row;
    if (!best) return;
    best->TryToUpgrade();
    bought.insert(best->upgradeItem->GetUpgradeName());
  }
}

TEST(Balance, ANewPlayerAffordsAFirstUpgradeWithinAMinute) {
  GameHarness h;
  h.Launch();
  int seconds = 0;
  while (EconomyManager::Instance->currentMoney < CheapestPrice() && seconds < 120) {
    h.Run(1);
    ++seconds;
  }
  EXPECT_LE(seconds, 60) << "without touching the level bar";
}

TEST(Balance, EveryKindOfUpgradeIsBoughtWithinTenMinutes) {
  GameHarness h;
  h.Launch();
  std::set<std::string> bought;
  int seconds = 0;
  for (; seconds < 600 && bought.size() < 6; ++seconds) {
    h.Run(1);
    if (LevelManager::Instance->currentFillAmount == LevelManager::kWaiting)
      LevelManager::Instance->OnLevelUp.Invoke();
    BuyCheapest(h.GetScene(), bought);
  }
  EXPECT_EQ(bought.size(), 6u) << "after " << seconds << " s";
  EXPECT_GE(h.State()["printers"].size(), 2u);
}

}  // namespace
}  // namespace sh::test

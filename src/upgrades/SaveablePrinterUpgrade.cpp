/*
 * Prices an upgrade's levels and sells them singly. The cost of one step or several comes from
 * GetUpgradePriceAtLevel, which scales the definition's base price by the game's cost curve and
 * price scale; TryToUpgrade charges that cost and then raises the level.
 */
#include "upgrades/SaveablePrinterUpgrade.h"

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/NumberSystem.h"

namespace sh {
namespace {
// GetUpgradeName returns a reference, so the empty name needs storage that outlives the call.
const std::string kNoName;
}

PicturePtr SaveablePrinterUpgrade::GetUpgradeIcon() const {
  return PrinterUpgrade ? PrinterUpgrade->Upgrade_Icon : nullptr;
}

const std::string& SaveablePrinterUpgrade::GetUpgradeName() const {
  return PrinterUpgrade ? PrinterUpgrade->Upgrade_Name : kNoName;
}

double SaveablePrinterUpgrade::GetUpgradeDefaultPrice() const {
  return PrinterUpgrade ? PrinterUpgrade->Upgrade_Price : 0.0;
}

double SaveablePrinterUpgrade::GetUpgradePrice() const { return GetUpgradePriceAtLevel(CurrentLevel); }

double SaveablePrinterUpgrade::GetUpgradePriceAtLevel(int level) const {
  const GameManager* game = GameManager::Instance;
  // Without a game the factor is 1, which leaves the base price.
  const float factor = game ? game->CostRate.Evaluate(static_cast<float>(level)) : 1.0f;
  const double price = GetUpgradeDefaultPrice() * static_cast<double>(factor);
  return game && game->PriceScale != 1.0 ? price * game->PriceScale : price;
}

double SaveablePrinterUpgrade::GetUpgradePriceForLevels(int levels) const {
  double total = 0;
  // From level 3, two levels cost the prices at 3 and 4.
  for (int i = 0; i < levels; ++i) total += GetUpgradePriceAtLevel(CurrentLevel + i);
  return total;
}

std::string SaveablePrinterUpgrade::GetUpgradePriceText() const {
  return NumberSystem::OutputTwoNumbers(GetUpgradePrice());
}

bool SaveablePrinterUpgrade::TryToUpgrade() {
  EconomyManager* economy = EconomyManager::Instance;
  // Taken before the level rises, because the price depends on CurrentLevel.
  const double price = GetUpgradePrice();
  if (!economy || !economy->HasMoney(price)) return false;
  economy->RemoveMoney(price);
  ++CurrentLevel;
  return true;
}

}  // namespace sh

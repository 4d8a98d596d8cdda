#include "upgrades/SaveablePrinterUpgrade.h"

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/NumberSystem.h"

namespace sh {
namespace {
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

double SaveablePrinterUpgrade::GetUpgradePrice() const {
  const GameManager* game = GameManager::Instance;
  const float factor = game ? game->CostRate.Evaluate(static_cast<float>(CurrentLevel)) : 1.0f;
  return GetUpgradeDefaultPrice() * static_cast<double>(factor);
}

std::string SaveablePrinterUpgrade::GetUpgradePriceText() const {
  return NumberSystem::OutputTwoNumbers(GetUpgradePrice());
}

bool SaveablePrinterUpgrade::TryToUpgrade() {
  EconomyManager* economy = EconomyManager::Instance;
  const double price = GetUpgradePrice();
  if (!economy || !economy->HasMoney(price)) return false;
  economy->RemoveMoney(price);
  ++CurrentLevel;
  return true;
}

}  // namespace sh

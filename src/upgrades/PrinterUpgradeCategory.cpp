/*
 * Looks an upgrade up by walking the category's records in order; both overloads share the one
 * scan.
 */
#include "upgrades/PrinterUpgradeCategory.h"

namespace sh {

// The pointer reaches into Category_Items, so growing that vector can invalidate it.
SaveablePrinterUpgrade* PrinterUpgradeCategory::GetUpgradeByName(std::string_view upgradeName) {
  for (SaveablePrinterUpgrade& item : Category_Items)
    if (item.GetUpgradeName() == upgradeName) return &item;
  return nullptr;
}

const SaveablePrinterUpgrade* PrinterUpgradeCategory::GetUpgradeByName(std::string_view upgradeName) const {
  return const_cast<PrinterUpgradeCategory*>(this)->GetUpgradeByName(upgradeName);
}

}  // namespace sh

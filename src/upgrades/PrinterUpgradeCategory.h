#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "upgrades/SaveablePrinterUpgrade.h"

namespace sh {

// A group of upgrades for display. The order of Category_Items is the lookup, display and
// save order, so it is never reordered at run time.
class PrinterUpgradeCategory {
 public:
  std::string Category_Name;
  std::vector<SaveablePrinterUpgrade> Category_Items;

  std::vector<SaveablePrinterUpgrade>& GetCategoryItems() { return Category_Items; }
  const std::vector<SaveablePrinterUpgrade>& GetCategoryItems() const { return Category_Items; }
  // The first record of that exact name (case-sensitive), or null.
  SaveablePrinterUpgrade* GetUpgradeByName(std::string_view upgradeName);
  const SaveablePrinterUpgrade* GetUpgradeByName(std::string_view upgradeName) const;
};

}  // namespace sh

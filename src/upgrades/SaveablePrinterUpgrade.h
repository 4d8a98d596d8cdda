#pragma once
#include <string>

#include "platform/engine/ListenerEvent.h"
#include "platform/ui/Picture.h"
#include "upgrades/PrinterUpgradeItem.h"

namespace sh {

// One upgrade's run-time level next to its definition. Lives inside its category for the
// whole run; the game manager, the upgrade rows and every reader share it by reference.
class SaveablePrinterUpgrade {
 public:
  PrinterUpgradeItemPtr PrinterUpgrade;
  // Holds the starting level of a new game until the saved levels are applied.
  int CurrentLevel = 0;
  // Fired after each purchase made on the upgrade screen.
  ListenerEvent OnUpgradeLevelUp;

  PicturePtr GetUpgradeIcon() const;
  const std::string& GetUpgradeName() const;
  int GetUpgradeLevel() const { return CurrentLevel; }
  double GetUpgradeDefaultPrice() const;
  // The price of going from the current level to the next.
  double GetUpgradePrice() const;
  // The same price rule for the step from `level` to the next.
  double GetUpgradePriceAtLevel(int level) const;
  // What `levels` single purchases from the current level cost together: each level at its
  // own price, added in the order the single purchases would pay them.
  double GetUpgradePriceForLevels(int levels) const;
  std::string GetUpgradePriceText() const;
  // Buys one level when the player can pay. Tests no maximum, fires nothing, does not save:
  // the upgrade screen wraps it in its own purchase sequence.
  bool TryToUpgrade();
};

}  // namespace sh

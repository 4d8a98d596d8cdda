/*
 * Puts a running game into a chosen state by writing upgrade levels straight into its records,
 * with no payment and no level-up events, then spawning printers.
 */
#include "tools/Workshop.h"

#include "core/GameManager.h"

namespace sh::balance {

void SetUpWorkshop(GameManager& game, int printers, bool late) {
  if (late)
    for (PrinterUpgradeCategory& category : game.UpgradesCategories)
      for (SaveablePrinterUpgrade& upgrade : category.Category_Items)
        if (upgrade.PrinterUpgrade && upgrade.GetUpgradeName() != upgrade_names::kNumberOfPrinters)
          upgrade.CurrentLevel = upgrade.PrinterUpgrade->Upgrade_MaxLevel;
  if (auto* count = game.GetPrinterUpgradeByName(upgrade_names::kNumberOfPrinters))
    count->CurrentLevel = printers;
  while (static_cast<int>(game.SpawnedPrinters.size()) < printers) game.SpawnPrinter();
  // Directly written levels notify nobody, so speed and colour are applied here, after spawning.
  game.ChangeAllPrintersSpeed();
  game.ChangeAllPrintersObjectColor();
}

}  // namespace sh::balance

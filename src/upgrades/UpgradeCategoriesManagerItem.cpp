/*
 * Ties a category's panel to its rows: each row is bound and collected once, then asked whether it
 * can be bought or refreshed when the panel is shown.
 */
#include "upgrades/UpgradeCategoriesManagerItem.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"
#include "upgrades/UpgradeCategoryManagerUI.h"
#include "upgrades/UpgradeManagerUI.h"

namespace sh {

void UpgradeCategoriesManagerItem::AddUpgradeItem(UpgradeManagerUI& item,
                                                  SaveablePrinterUpgrade& upgradeItem) {
  // Init adds a click listener to the row's button, so adding one row twice would run its purchase
  // twice per tap.
  item.Init(upgradeItem);
  UpgradeItems.push_back(&item);
}

int UpgradeCategoriesManagerItem::CheckForAvailableUpgrades() const {
  // Each row tests the price of a single level, so the count is the same in every buy mode.
  return static_cast<int>(
      std::count_if(UpgradeItems.begin(), UpgradeItems.end(),
                    [](const UpgradeManagerUI* row) { return row->CanUpgradeUpgradeable(); }));
}

void UpgradeCategoriesManagerItem::ShowHideContent(bool show) {
  if (UpgradeCategoryManager) UpgradeCategoryManager->Owner().SetActive(show);
  if (!show) return;
  for (UpgradeManagerUI* row : UpgradeItems) row->CanUpgradeUpgradeableButtonState();
}

SceneObject* UpgradeCategoriesManagerItem::GetUpgradeSpawnContent() const {
  return UpgradeCategoryManager ? UpgradeCategoryManager->GetContentSpawn() : nullptr;
}

}  // namespace sh

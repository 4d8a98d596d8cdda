#pragma once
#include <vector>

namespace sh {

class SceneObject;
class SaveablePrinterUpgrade;
class UpgradeButtonUI;
class UpgradeCategoryManagerUI;
class UpgradeManagerUI;

// One category of the upgrade screen: its content panel, its tab and the rows made for it.
class UpgradeCategoriesManagerItem {
 public:
  UpgradeCategoryManagerUI* UpgradeCategoryManager = nullptr;
  UpgradeButtonUI* UpgradeCategoryButton = nullptr;
  std::vector<UpgradeManagerUI*> UpgradeItems;  // in creation order

  // Binds `item` to `upgradeItem` and keeps it as this category's next row.
  void AddUpgradeItem(UpgradeManagerUI& item, SaveablePrinterUpgrade& upgradeItem);
  // How many of the rows the player can buy right now.
  int CheckForAvailableUpgrades() const;
  // Shows or hides the content panel; showing refreshes every row's buy button.
  void ShowHideContent(bool show);
  SceneObject* GetUpgradeSpawnContent() const;
  UpgradeButtonUI* GetCategoryButton() const { return UpgradeCategoryButton; }
};

}  // namespace sh

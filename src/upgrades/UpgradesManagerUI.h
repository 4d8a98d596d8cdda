#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Scene.h"
#include "upgrades/UpgradeCategoriesManagerItem.h"

namespace sh {

class PrinterUpgradeCategory;
class SceneObject;
class UpgradeButtonUI;

// The upgrade screen: one tab and one content panel per upgrade category, one row per
// upgrade. Rows are made once at start-up; buy buttons and badges follow every change of money.
class UpgradesManagerUI : public Component {
 public:
  Color printerUpgradesButtonActiveColor{1.0f};
  Color printerUpgradesButtonInactiveColor{1.0f};
  SceneObject* printerUpgradesButtonsParent = nullptr;
  // One row; its root carries an UpgradeManagerUI.
  ObjectTemplate UpgradePrefab;
  // Entry i shows GameManager's category i.
  std::vector<UpgradeCategoriesManagerItem> UpgradeCategories;
  UpgradeButtonUI* currentSelectedUpgradesButton = nullptr;

  // Selects the first tab and follows the money.
  void Start() override;

  // Makes the rows of category `id` under its panel and sets the category's badge.
  void GenerateUpgrades(PrinterUpgradeCategory& category, int id);
  void GetAvailableUpgradeableUpgradesNumber(int id);
  void GetAvailableUpgradeableUpgradesAll();
  // Tints the old tab inactive, shows only the tab's panel (refreshing its rows), tints the
  // new tab active.
  void SetCurrentButton(UpgradeButtonUI* value);
  UpgradeCategoriesManagerItem* FindButtonsCategory(const UpgradeButtonUI* button);
  void HideOtherCategoriesContent(const UpgradeCategoriesManagerItem* category);

 private:
  UpgradeCategoriesManagerItem* Entry(int id);
};

}  // namespace sh

#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ListenerEvent.h"
#include "platform/engine/Math.h"
#include "platform/engine/Scene.h"
#include "upgrades/UpgradeCategoriesManagerItem.h"

namespace sh {

class Image;
class PrinterUpgradeCategory;
class SceneObject;
class UpgradeButtonUI;
class UpgradeManagerUI;

// How many levels one tap on a row's buy button buys: one, ten (fewer near the maximum), or
// as many as the money pays for.
enum class BuyMode { One, Ten, Max };

// The mode's name in the preference store and the state: "x1", "x10", "max".
std::string_view BuyModeName(BuyMode mode);
// The mode of that name; One for anything else, so a damaged preference reads as the default.
BuyMode BuyModeFromName(std::string_view name);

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

  // The buy-mode toggle: each mode's button face, tinted like the tabs.
  std::vector<std::pair<BuyMode, Image*>> BuyModeButtons;
  BuyMode buyMode = BuyMode::One;
  // Fired after the buy mode changed and every row shows it.
  ListenerEvent OnBuyModeChanged;

  static constexpr const char* kBuyModeKey = "UpgradeBuyMode";

  // Takes the remembered buy mode, before any row is made.
  void Awake() override;
  // Selects the first tab and follows the money.
  void Start() override;

  BuyMode GetBuyMode() const { return buyMode; }
  // Remembers the mode and shows every row's price and levels for it at once.
  void SetBuyMode(BuyMode mode);

  // Makes the rows of category `id` under its panel and sets the category's badge.
  void GenerateUpgrades(PrinterUpgradeCategory& category, int id);
  void GetAvailableUpgradeableUpgradesNumber(int id);
  void GetAvailableUpgradeableUpgradesAll();
  // Tints the old tab inactive, shows only the tab's panel (refreshing its rows), tints the
  // new tab active.
  void SetCurrentButton(UpgradeButtonUI* value);
  UpgradeCategoriesManagerItem* FindButtonsCategory(const UpgradeButtonUI* button);
  void HideOtherCategoriesContent(const UpgradeCategoriesManagerItem* category);

  // The row whose next level adds the most income per second for its price, on any tab, or
  // null when no level left adds any: its row shows the best-buy tag, its tab a mark.
  UpgradeManagerUI* FindBestBuy() const;
  void ShowBestBuy();
  const UpgradeManagerUI* BestBuy() const { return bestBuy_; }

 private:
  UpgradeCategoriesManagerItem* Entry(int id);
  void TintBuyModeButtons();
  UpgradeManagerUI* bestBuy_ = nullptr;
};

}  // namespace sh

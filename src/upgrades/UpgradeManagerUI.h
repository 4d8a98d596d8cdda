#pragma once
#include "platform/engine/Component.h"

namespace sh {

class Button;
class Image;
class SaveablePrinterUpgrade;
class Text;

// One upgrade row: icon, name, level, the price of the next level and the buy button.
class UpgradeManagerUI : public Component {
 public:
  SaveablePrinterUpgrade* upgradeItem = nullptr;  // shared with the upgrade model
  Image* Upgrade_Icon = nullptr;
  Text* Upgrade_NameText = nullptr;
  Text* Level_NumberText = nullptr;
  Button* Upgrade_Button = nullptr;
  Text* Upgrade_Price = nullptr;

  // Follows the money from the first frame the row is shown.
  void Start() override;

  // Binds the row to `upgradeItem`; the buy button's state waits for the first refresh.
  void Init(SaveablePrinterUpgrade& upgradeItem);
  void UpdateInfo();
  // The buy action: raises the level before the money is taken, so every money listener
  // already sees the bought level.
  void TryToUpgrade();
  void CallOnUpgradeUpgraded();
  bool CanUpgradeUpgradeable() const;
  void CanUpgradeUpgradeableButtonState();

 private:
  int Level() const;
  int MaxLevel() const;
};

}  // namespace sh

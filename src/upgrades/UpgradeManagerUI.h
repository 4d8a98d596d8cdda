#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace sh {

class Button;
class Image;
class SceneObject;
class SaveablePrinterUpgrade;
class Text;
class UpgradesManagerUI;

// One upgrade row: icon, name, what the upgrade does now and after the purchase, level, the
// price of the levels one tap buys and the buy button.
class UpgradeManagerUI : public Component {
 public:
  SaveablePrinterUpgrade* upgradeItem = nullptr;  // shared with the upgrade model
  Image* Upgrade_Icon = nullptr;
  Text* Upgrade_NameText = nullptr;
  Text* Level_NumberText = nullptr;
  Button* Upgrade_Button = nullptr;
  Text* Upgrade_Price = nullptr;
  // "Print time 8.0 s → 6.9 s"; may be null.
  Text* Effect_Text = nullptr;
  // "+12 %/s": what the levels one tap buys add to the workshop's income per second; may be null.
  Text* Gain_Text = nullptr;
  // Shown while the screen names this row the best buy; may be null.
  SceneObject* BestBuyTag = nullptr;
  // The screen whose buy mode the row follows; without one a tap buys one level.
  const UpgradesManagerUI* upgradesScreen = nullptr;
  // The buy button's face while it can be pressed, and while it cannot.
  Color buyableFaceColor{1.0f};
  Color unavailableFaceColor{0.6f, 0.6f, 0.6f, 1.0f};
  // A padlock on the buy button while the money does not reach the price: the grey face is not
  // the only sign, for players who cannot tell the green from the grey. May be null.
  Image* LockIcon = nullptr;

  // What one tap buys now: how many levels, and what they cost together.
  struct Purchase {
    int levels = 0;
    double price = 0;
  };

  // Follows the money from the first frame the row is shown.
  void Start() override;

  // Binds the row to `upgradeItem`; the buy button's state waits for the first refresh.
  void Init(SaveablePrinterUpgrade& upgradeItem);
  void UpdateInfo();
  // The buy action: raises the level before the money is taken, so every money listener
  // already sees the bought level. One tap is one purchase, however many levels it buys.
  void TryToUpgrade();
  // The after-purchase steps, once for the tap; the level-up event fires once per level.
  void CallOnUpgradeUpgraded(int levels = 1);
  // Whether the next single level is for sale: what the category's badge counts.
  bool CanUpgradeUpgradeable() const;
  void CanUpgradeUpgradeableButtonState();
  Purchase PlannedPurchase() const;
  // Shows the screen's current buy mode: levels, price, effect and the button.
  void ShowBuyMode();
  // The answer to a tap the disabled buy button ignored.
  void OnRefusedTap();

  // The workshop's income per second at the resting booster factor, now and with `levels` more
  // levels of this upgrade.
  double IncomeWith(int levels) const;
  // What one more level adds to the income per second for each unit of money it costs: what
  // the best buy ranks. 0 at the maximum or when the level adds nothing.
  double GainPerPrice() const;
  // "+12 %/s" for an income going from `now` to `after` per second ("+$1.20/s" from nothing).
  static std::string GainText(double now, double after);

 private:
  int Level() const;
  int MaxLevel() const;
  bool Bulk() const;
  void SetBuyable(bool buyable);
  void UpdateEffect(int levels);
  void UpdateGain(int levels);
};

}  // namespace sh

#pragma once
#include "platform/engine/Component.h"
#include "platform/ui/PointerEvents.h"

namespace sh {

class SceneObject;
class Text;
class UpgradesManagerUI;

// A category tab of the upgrade screen. The Image on the same object is the tab's picture,
// which the selection tints; the badge counts the category's upgrades the player can buy now.
class UpgradeButtonUI : public Component, public IPointerClickHandler {
 public:
  UpgradesManagerUI* upgradesManager = nullptr;
  Text* AvailableBoostersTextUI = nullptr;
  SceneObject* AvailableBoostersUI = nullptr;
  // Shown while the best buy of the whole screen is in this tab's category; may be null.
  SceneObject* BestBuyMark = nullptr;

  void OnPointerClick(PointerEventData& data) override;
  // Hides the badge at zero, otherwise shows it with the number.
  void SetAvailableBoostersNumber(int availableBoosters);
  void SetUpgradesManager(UpgradesManagerUI* value);
};

}  // namespace sh

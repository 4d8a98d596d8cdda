/*
 * Reports a tap on a category tab to the upgrade screen as the new selection, and shows the count
 * it is given on the tab's badge.
 */
#include "upgrades/UpgradeButtonUI.h"

#include <string>

#include "platform/engine/DebugLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "upgrades/UpgradesManagerUI.h"

namespace sh {

void UpgradeButtonUI::OnPointerClick(PointerEventData&) {
  if (upgradesManager) upgradesManager->SetCurrentButton(this);
  DebugLog::Log(Owner().Name());
}

void UpgradeButtonUI::SetAvailableBoostersNumber(int availableBoosters) {
  if (!AvailableBoostersUI) return;
  // Zero leaves the text alone, so the hidden badge keeps its old number until the next other
  // count.
  if (availableBoosters == 0) {
    AvailableBoostersUI->SetActive(false);
    return;
  }
  AvailableBoostersUI->SetActive(true);
  if (AvailableBoostersTextUI) AvailableBoostersTextUI->text = std::to_string(availableBoosters);
}

void UpgradeButtonUI::SetUpgradesManager(UpgradesManagerUI* value) {
  upgradesManager = value;
  // Null is accepted and logged with an empty name.
  DebugLog::Log("setting" + (value ? value->Owner().Name() : std::string()));
}

}  // namespace sh

#include "shell/UIManager.h"

#include "core/EconomyManager.h"
#include "platform/ui/Widgets.h"

namespace sh {

void UIManager::Start() {
  EconomyManager* economy = EconomyManager::Instance;
  if (!economy) return;
  economy->OnMoneyUpdates.AddListener([this] { UpdateMoneyText(); });
  economy->OnGemsUpdates.AddListener([this] { UpdateGemsText(); });
}

void UIManager::UpdateMoneyText() {
  if (moneyText && EconomyManager::Instance)
    moneyText->text = EconomyManager::Instance->GetCurrentMoneyText();
}

void UIManager::UpdateGemsText() {
  if (gemsText && EconomyManager::Instance) gemsText->text = EconomyManager::Instance->GetCurrentGemsText();
}

}  // namespace sh

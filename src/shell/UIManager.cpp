#include "shell/UIManager.h"

#include <cmath>
#include <string>

#include "core/EconomyManager.h"
#include "core/NumberSystem.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Widgets.h"

namespace sh {

void UIManager::Roll::Toward(double target) {
  if (!started) {
    started = true;
    from = to = shown = target;
    elapsed = kRollSeconds;
    return;
  }
  // The same balance again is a refresh of the display (say, a new number notation): it
  // shows the balance at once instead of rolling on.
  if (target == to) {
    shown = to;
    elapsed = kRollSeconds;
    return;
  }
  from = shown;
  to = target;
  elapsed = 0;
}

double UIManager::Roll::Advance(float dt) {
  elapsed += dt;
  const double p = elapsed >= kRollSeconds ? 1.0 : static_cast<double>(elapsed / kRollSeconds);
  // Eases out, so the last digits settle rather than stop dead.
  const double eased = 1.0 - (1.0 - p) * (1.0 - p);
  shown = p >= 1.0 ? to : from + (to - from) * eased;
  return shown;
}

void UIManager::Start() {
  EconomyManager* economy = EconomyManager::Instance;
  if (!economy) return;
  economy->OnMoneyUpdates.AddListener([this] { UpdateMoneyText(); });
  economy->OnGemsUpdates.AddListener([this] { UpdateGemsText(); });
}

void UIManager::Update() {
  const float dt = GetScene().DeltaTime();
  if (money_.Rolling()) {
    money_.Advance(dt);
    ShowMoney();
  }
  if (gems_.Rolling()) {
    gems_.Advance(dt);
    ShowGems();
  }
}

void UIManager::UpdateMoneyText() {
  if (!EconomyManager::Instance) return;
  money_.Toward(EconomyManager::Instance->currentMoney);
  ShowMoney();
}

void UIManager::UpdateGemsText() {
  if (!EconomyManager::Instance) return;
  gems_.Toward(static_cast<double>(EconomyManager::Instance->currentGems));
  ShowGems();
}

void UIManager::ShowMoney() {
  if (!moneyText || !EconomyManager::Instance) return;
  // At the end of a roll the counter shows the economy's own text, to the last digit.
  moneyText->text = money_.Rolling() ? NumberSystem::OutputTwoNumbers(money_.shown)
                                     : EconomyManager::Instance->GetCurrentMoneyText();
}

void UIManager::ShowGems() {
  if (!gemsText || !EconomyManager::Instance) return;
  gemsText->text = gems_.Rolling() ? std::to_string(std::llround(gems_.shown))
                                   : EconomyManager::Instance->GetCurrentGemsText();
}

}  // namespace sh

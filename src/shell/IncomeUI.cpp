/*
 * Turns the income model's figure into the label's text, at most once per refresh interval.
 */
#include "shell/IncomeUI.h"

#include "core/GameManager.h"
#include "core/IncomeModel.h"
#include "core/NumberSystem.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Widgets.h"

namespace sh {

std::string IncomeUI::IncomeText(double perSecond) {
  return "$" + NumberSystem::OutputTwoNumbers(perSecond) + "/s";
}

void IncomeUI::Update() {
  sinceRefresh_ += static_cast<float>(GetScene().DeltaTime());
  if (sinceRefresh_ >= kRefreshSeconds) Refresh();
}

void IncomeUI::Refresh() {
  // Reset before the early returns, so a missing game manager is looked for again after an
  // interval, not every frame.
  sinceRefresh_ = 0.0f;
  if (!GameManager::Instance) return;
  shown_ = income::IncomePerSecond(*GameManager::Instance);
  if (!incomeText) return;
  std::string text = IncomeText(shown_);
  if (incomeText->text != text) incomeText->text = std::move(text);
}

}  // namespace sh

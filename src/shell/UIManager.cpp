#include "shell/UIManager.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/IncomeModel.h"
#include "core/NumberSystem.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Widgets.h"
#include "shell/SettingsManager.h"
#include "shell/Toast.h"

namespace sh {

void UIManager::Roll::Toward(double target) {
  // Counters that roll would move on screen; for players who asked for less motion they jump.
  if (!started || SettingsManager::ReducesMotion()) {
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

namespace sh {
namespace {

// What the workshop earns a second now; the one place the counters ask.
double IncomeNow() { return GameManager::Instance ? income::IncomePerSecond(*GameManager::Instance) : 0.0; }

std::string Grouped(std::string digits) {
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

}  // namespace

std::string UIManager::ExactAmount(double amount, int decimals) {
  if (!std::isfinite(amount)) return "0";
  const bool negative = amount < 0;
  const double magnitude = std::abs(amount);
  if (magnitude >= 1e15) {
    // Seven digits say more than any counter; the rest would not fit a line.
    std::string text = fmt::format("{:.6e}", magnitude);
    const size_t e = text.find('e');
    const int exponent = std::stoi(text.substr(e + 1));
    return (negative ? "-" : "") + text.substr(0, e) + "e" + std::to_string(exponent);
  }
  const std::string fixed = fmt::format("{:.{}f}", magnitude, decimals);
  const size_t point = fixed.find('.');
  std::string text = Grouped(fixed.substr(0, point));
  if (point != std::string::npos) text += fixed.substr(point);
  return (negative ? "-" : "") + text;
}

std::string UIManager::MoneyAnswer(double money, double incomePerSecond) {
  return "$" + ExactAmount(money, 2) + " · $" + NumberSystem::OutputTwoNumbers(incomePerSecond) + " a second";
}

std::string UIManager::GemsAnswer(int gems) { return ExactAmount(gems, 0) + (gems == 1 ? " gem" : " gems"); }

void UIManager::OnMoneyTap() const {
  if (EconomyManager::Instance) Toast::Say(GetScene(), MoneyAnswer(EconomyManager::Instance->currentMoney, IncomeNow()));
}

void UIManager::OnGemsTap() const {
  if (EconomyManager::Instance) Toast::Say(GetScene(), GemsAnswer(EconomyManager::Instance->currentGems));
}

}  // namespace sh

/*
 * Fills a bar on fixed steps and, once it is full, invokes OnPreLevelUp and stops, with kWaiting
 * as the fill amount. The bar moves again when OnLevelUp raises the level and pays the money, or
 * when SetCurrentLevel puts a level in without a payout.
 */
#include "core/LevelManager.h"

#include <string>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/LevelManagerUI.h"
#include "core/LevelManagerWindowUI.h"
#include "core/NumberSystem.h"
#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"

namespace sh {

LevelManager* LevelManager::Instance = nullptr;

void LevelManager::Awake() { Instance = this; }

void LevelManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void LevelManager::Start() {
  OnLevelUp.AddListener([this] { IncreaseCurrentLevel(); });
}

float LevelManager::GetSecondsToLevelUp() const {
  if (currentFillAmount == kWaiting || currentFillAmount >= 1.0f) return 0.0f;
  const float fillTime = FillTime();
  // At 0.25 filled with a fill time of 40 seconds, 30 are left.
  return fillTime > 0.0f ? (1.0f - currentFillAmount) * fillTime : 0.0f;
}

float LevelManager::FillTime() const { return LevelFillTime.Evaluate(static_cast<float>(CurrentLevel)); }

void LevelManager::FixedUpdate() {
  if (currentFillAmount == kWaiting) return;
  if (currentFillAmount < 1.0f) {
    const float fillTime = FillTime();
    // A curve read below zero would drain the bar for ever; treat it as an instant fill.
    currentFillAmount = fillTime > 0.0f ? currentFillAmount + GetScene().FixedDeltaTime() / fillTime : 1.0f;
    if (auto* ui = GetScene().FindObjectOfType<LevelManagerUI>()) ui->UpdateFillBar(currentFillAmount);
    // The step that fills the bar only shows it; OnPreLevelUp follows on the next step.
    return;
  }
  DebugLog::Log("Ba");
  OnPreLevelUp.Invoke();
  // Keeps OnPreLevelUp from firing again on the next step. Set after the listeners ran, it
  // replaces any fill amount they wrote.
  currentFillAmount = kWaiting;
}

void LevelManager::SetCurrentLevel(int value) {
  CurrentLevel = value;
  currentFillAmount = 0.0f;
  if (auto* ui = GetScene().FindObjectOfType<LevelManagerUI>())
    ui->UpdateLevelText(std::to_string(CurrentLevel));
}

double LevelManager::GetMoneyOnLevelUp() const {
  const GameManager* game = GameManager::Instance;
  if (!game) return 0.0;
  return game->WithIncomeBonus(
      static_cast<double>(game->IncomeRate.Evaluate(static_cast<float>(CurrentLevel)) * kPayoutFactor));
}

void LevelManager::IncreaseCurrentLevel() {
  // At kMaxLevel the level stays, yet the bar restarts and the payout is still made.
  if (CurrentLevel < kMaxLevel) ++CurrentLevel;
  currentFillAmount = 0.0f;
  if (auto* ui = GetScene().FindObjectOfType<LevelManagerUI>())
    ui->UpdateLevelText(std::to_string(CurrentLevel));
  // Read after the increase, so going from level 4 to 5 pays the rate of level 5.
  const double amount = GetMoneyOnLevelUp();
  const std::string coins = NumberSystem::OutputTwoNumbers(amount);
  if (auto* window = GetScene().FindObjectOfType<LevelManagerWindowUI>()) window->UpdateCoins(coins);
  if (EconomyManager::Instance) EconomyManager::Instance->AddMoney(amount, false);
}

}  // namespace sh

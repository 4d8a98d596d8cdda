/*
 * Changes the money and gem balances, tells listeners about each change, and estimates what a
 * stretch of time would earn. Gains are clamped and then pass through AfterGain, which plays the
 * sound and saves unless the amount came from a save. Removals do nothing when the balance is too
 * small and do not save by themselves. The estimates take the price and profit curve from the game
 * manager and leave the balances alone.
 */
#include "core/EconomyManager.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

#include "core/GameManager.h"
#include "core/NumberSystem.h"
#include "persistence/SaveController.h"
#include "platform/engine/DebugLog.h"
#include "shell/AudioManager.h"
#include "shell/StatisticsManager.h"

namespace sh {

EconomyManager* EconomyManager::Instance = nullptr;

namespace {

constexpr double kLargestMoney = std::numeric_limits<double>::max();

// Two finite numbers can overflow only to an infinity, whose sign picks the end: 1e308 + 1e308
// gives the largest double.
double SaturatingSum(double a, double b) {
  const double sum = a + b;
  if (std::isfinite(sum)) return sum;
  return sum > 0 ? kLargestMoney : -kLargestMoney;
}

int SaturatingSum(int a, int b) {
  const int64_t sum = static_cast<int64_t>(a) + static_cast<int64_t>(b);
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

// The default text form of a double, as the "Added " debug line shows it.
std::string DefaultText(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

void EconomyManager::Awake() { Instance = this; }

void EconomyManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void EconomyManager::Start() {
  // Both counters show the starting balances even before anything changes.
  AddMoney(0, true);
  AddGems(0, true);
}

std::string EconomyManager::GetCurrentMoneyText() const {
  return NumberSystem::OutputTwoNumbers(currentMoney);
}

std::string EconomyManager::GetCurrentGemsText() const { return std::to_string(currentGems); }

void EconomyManager::RemoveMoney(double moneyToRemove) {
  // A refusal is silent, with no event and no result, so a caller that must know asks HasMoney
  // first. Spending the exact balance is allowed.
  if (!std::isfinite(moneyToRemove) || !(moneyToRemove <= currentMoney)) return;
  currentMoney = SaturatingSum(currentMoney, -moneyToRemove);
  OnMoneyUpdates.Invoke();
}

void EconomyManager::RemoveGems(int gemsToRemove) {
  if (currentGems < gemsToRemove) return;
  // Negating INT_MIN would overflow; subtract in 64 bits.
  const int64_t left = static_cast<int64_t>(currentGems) - gemsToRemove;
  // After the check above, left cannot be negative, so only the upper end needs a clamp; a
  // negative amount can reach it.
  currentGems =
      left > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(left);
  OnGemsUpdates.Invoke();
}

void EconomyManager::AddMoney(double moneyToAdd, bool fromSave) {
  DebugLog::Log("Added " + DefaultText(moneyToAdd));
  if (!std::isfinite(moneyToAdd)) {
    DebugLog::Log("Ignored a money amount that is not a finite number");
    return;
  }
  currentMoney = SaturatingSum(currentMoney, moneyToAdd);
  if (!fromSave && StatisticsManager::Instance) StatisticsManager::Instance->RecordEarned(moneyToAdd);
  OnMoneyUpdates.Invoke();
  // Last, so that the save already holds the new balance and the updated statistics.
  AfterGain(fromSave);
}

void EconomyManager::AddGems(int gemsToAdd, bool fromSave) {
  DebugLog::Log("Added " + std::to_string(gemsToAdd));
  currentGems = SaturatingSum(currentGems, gemsToAdd);
  OnGemsUpdates.Invoke();
  AfterGain(fromSave);
}

void EconomyManager::AfterGain(bool fromSave) {
  if (fromSave) return;
  if (AudioManager::Instance) AudioManager::Instance->PlayOnReceiveMoneyEffect();
  if (SaveController::Instance) SaveController::Instance->SaveGameValues();
}

// Without a game manager the income is 0; a missing profit upgrade counts as level 0.
double EconomyManager::CupIncome() const {
  const GameManager* game = GameManager::Instance;
  if (!game) return 0.0;
  const SaveablePrinterUpgrade* profit = game->GetPrinterUpgradeByName(upgrade_names::kProfit);
  const float level = static_cast<float>(profit ? profit->CurrentLevel : 0);
  const double factor = static_cast<double>(game->IncomeRate.Evaluate(level));
  return game->GetObjectPriceByName("Cup") * factor;
}

double EconomyManager::GetMoneyMadeInHours(float hours) const {
  const float seconds = hours * 3600.0f;
  const float minutes = seconds / 60.0f;
  // A float outside the int range (or NaN) has no defined conversion; such a span pays
  // what the nearest representable count pays.
  constexpr float kMostObjects = 2147483520.0f;  // the largest float below 2^31
  // Written as a negation so that NaN, which fails every such comparison, is caught along with
  // zero and negative spans.
  if (!(minutes > 0.0f)) return 0.0;
  // The cast drops the part minute: 1.5 hours is 90 objects, while 59 seconds is none.
  const int objects = minutes >= kMostObjects ? static_cast<int>(kMostObjects) : static_cast<int>(minutes);
  return static_cast<double>(objects) * CupIncome();
}

double EconomyManager::GetMoneyMadeInTwoHours() const { return CupIncome() * 120.0; }

}  // namespace sh

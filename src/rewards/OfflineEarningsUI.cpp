#include "rewards/OfflineEarningsUI.h"

#include <algorithm>
#include <cmath>

#include "core/EconomyManager.h"
#include "core/NumberSystem.h"
#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "rewards/TimeManager.h"
#include "shell/NoticeUI.h"
#include "shell/WindowObject.h"

namespace sh {

OfflineEarningsUI* OfflineEarningsUI::Instance = nullptr;

void OfflineEarningsUI::Awake() { Instance = this; }

void OfflineEarningsUI::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

std::string OfflineEarningsUI::AwayTimeLine(TimeSpan awayTime, double maxHours) {
  return "You have been away for: " + std::to_string(awayTime.Days()) + "d " +
         std::to_string(awayTime.Hours()) + "h " + std::to_string(awayTime.Minutes()) +
         "m\nMaximum away time is " + std::to_string(std::lround(maxHours)) + "h";
}

void OfflineEarningsUI::Show(const std::string& coinsAmount, TimeSpan awayTime, double maxHours) {
  if (WindowObject* window = Owner().GetComponent<WindowObject>()) window->OnWindowOpen();
  if (coinsAmountUIText) coinsAmountUIText->text = coinsAmount;
  if (awayTimeUIText) awayTimeUIText->text = AwayTimeLine(awayTime, maxHours);
}

void OfflineEarningsUI::CheckAwayTime() {
  lastPaid = 0.0;
  Scene& scene = GetScene();
  if (const char* why = TimeManager::RewardsHeldBack(scene)) {
    DebugLog::Log(std::string("No time away is paid this run: ") + why);
    return;
  }
  const DateTime now = TimeManager::NowAsStored(scene);
  std::optional<DateTime> leftAt = TimeManager::ReadStored(scene, kLastTimeOnlineKey);
  if (!leftAt) return;
  // A stretch already paid for is not paid again: time away counts from the latest of the
  // time of leaving and the paid-until mark. Either may lie ahead of a clock that went back
  // since; within a week it is kept (nothing is paid until the clock passes it). One further
  // ahead was set on a clock that was far ahead, and counts as now.
  std::optional<DateTime> paidUntil = TimeManager::ReadStored(scene, kPaidUntilKey);
  const bool leftBeyond = TimeManager::BeyondBelief(*leftAt, now);
  const bool paidBeyond = paidUntil && TimeManager::BeyondBelief(*paidUntil, now);
  if (leftBeyond) leftAt = now;
  if (paidBeyond) paidUntil = now;
  if (leftBeyond || paidBeyond) {
    DebugLog::Log("A time of leaving or of payment lies more than a week ahead of the clock; counted as now");
    TimeManager::Store(scene, kPaidUntilKey, now);
  }
  const DateTime from = paidUntil ? std::max(*leftAt, *paidUntil) : *leftAt;
  if (from > now) {
    // The clock went back: the latest time seen stays the mark, so this run's own time of
    // leaving, stored on the clock as it is now, cannot make the stretch before it count twice.
    if (!paidUntil || from > *paidUntil) TimeManager::Store(scene, kPaidUntilKey, from);
    return;
  }
  const TimeSpan away = now - from;
  if (away.TotalMinutes() < kMinimumAwayMinutes) return;
  EconomyManager* economy = EconomyManager::Instance;
  if (!economy) return;

  // Marked, durably, before the money is added (and saved): should the game die in between,
  // this payment is lost rather than paid a second time; a mark that cannot be written pays
  // nothing now, and the same stretch is offered at the next launch.
  if (!TimeManager::Store(scene, kPaidUntilKey, now)) {
    NoticeUI::Tell(TimeManager::kNotRecordedNotice);
    return;
  }
  const float paidHours = static_cast<float>(std::min(away.TotalHours(), kMaximumPaidHours));
  double amount = economy->GetMoneyMadeInHours(paidHours);
  double maxHours = kMaximumPaidHours;
  if (PayFor) {
    const AwayPay pay = PayFor(away, amount);
    amount = pay.amount;
    maxHours = pay.maxHours;
  }
  Show(NumberSystem::OutputTwoNumbers(amount), away, maxHours);
  lastPaid = amount;
  economy->AddMoney(amount, false);
}

}  // namespace sh

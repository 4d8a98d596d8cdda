#include "rewards/DailyReward.h"

#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"
#include "platform/storage/PreferenceStore.h"
#include "rewards/DailyRewardWindowUI.h"
#include "rewards/TimeManager.h"
#include "shell/WindowObject.h"

namespace sh {

DailyReward* DailyReward::Instance = nullptr;

void DailyReward::Awake() { Instance = this; }

void DailyReward::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void DailyReward::Start() {
  CheckIfAvailable();
  if (availableReward <= 0) return;
  if (DailyRewardWindowUI* tiles = GetScene().FindObjectOfType<DailyRewardWindowUI>())
    tiles->GenerateRewards(DailyRewards, availableReward - 1);
  if (DailyRewardWindow) DailyRewardWindow->OnWindowOpen();
}

void DailyReward::CheckIfAvailable() {
  Scene& scene = GetScene();
  const PreferenceStore* prefs = scene.GetServices().prefs;
  lastReward = prefs ? prefs->GetInt(kPlayGameCountKey, 0) : 0;
  // An unreadable time of the last claim (another language's date form, a damaged file)
  // counts as none: the cycle starts at its first day.
  const std::optional<DateTime> lastClaim = TimeManager::ReadStored(scene, kPlayDateOldKey);
  if (!lastClaim) {
    availableReward = 1;
    return;
  }
  const DateTime now = TimeManager::NowAsStored(scene);
  DateTime claimedAt = *lastClaim;
  // A claim more than a day ahead of the clock was made on a clock that was wrong (or read
  // in another language's date form): it counts as made now, so this cycle's day waits one
  // day and not for years.
  if (claimedAt - now > TimeSpan::FromHours(kCycleHours)) {
    DebugLog::Log("The last daily claim lies ahead of the clock; counted as made now");
    TimeManager::Store(scene, kPlayDateOldKey, now);
    claimedAt = now;
  }
  DecideByDays((now - claimedAt).Days());
}

void DailyReward::DecideByDays(int days) {
  const int cycleLength = static_cast<int>(DailyRewards.size());
  if (days == 0) {
    availableReward = 0;
  } else if (days == 1) {
    // A stored position outside the cycle (the cycle was completed, or the file was
    // damaged) starts the cycle over rather than offering a day that has no reward.
    const bool inCycle = lastReward >= 0 && lastReward < cycleLength;
    availableReward = inCycle ? lastReward + 1 : 1;
    if (!inCycle) lastReward = 0;
  } else if (days >= 2) {
    availableReward = 1;
    lastReward = 0;
    DebugLog::Log(" actual reward is : " + std::to_string(availableReward));
  } else {
    // The last claim lies ahead of the clock: nothing until a day after it.
    DebugLog::Log(" actual reward is : " + std::to_string(availableReward));
  }
}

int DailyReward::GetRewardDayIndex(const DailyRewardObject& dailyReward) const {
  for (size_t i = 0; i < DailyRewards.size(); ++i)
    if (&DailyRewards[i] == &dailyReward) return static_cast<int>(i);
  return -1;
}

}  // namespace sh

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
  if (const char* why = TimeManager::RewardsHeldBack(scene)) {
    DebugLog::Log(std::string("No daily reward is offered this run: ") + why);
    availableReward = 0;
    return;
  }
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
  // A claim within a week ahead is kept as it is: the clock went back since, and nothing is
  // offered until a day after the claim. One further ahead was made on a clock that was far
  // ahead: it counts as made now, so the next day waits one day and not for years.
  if (TimeManager::BeyondBelief(claimedAt, now)) {
    DebugLog::Log("The last daily claim lies more than a week ahead of the clock; counted as made now");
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

#include "rewards/DailyRewardWindowUI.h"

#include "rewards/DailyRewardObjectUI.h"

namespace sh {

void DailyRewardWindowUI::GenerateRewards(const std::vector<DailyRewardObject>& rewardObjects,
                                          int currentDay) {
  for (size_t i = 0; i < rewardObjects.size() && i < RewardObjectsUI.size(); ++i)
    if (DailyRewardObjectUI* tile = RewardObjectsUI[i]) {
      tile->SetReward(rewardObjects[i], static_cast<int>(i) == currentDay);
      // The days before the claimable one were claimed this week.
      tile->SetDaysFromToday(static_cast<int>(i) - currentDay);
    }
}

}  // namespace sh

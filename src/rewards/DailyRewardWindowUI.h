#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "rewards/DailyRewardObject.h"

namespace sh {

class DailyRewardObjectUI;

// The daily window's row of day tiles. Sits on the window's root, beside its WindowObject.
class DailyRewardWindowUI : public Component {
 public:
  // One tile per reward, in day order.
  std::vector<DailyRewardObjectUI*> RewardObjectsUI;

  // Fills tile i with reward i; tile `currentDay` (0-based) is the claimable one.
  void GenerateRewards(const std::vector<DailyRewardObject>& rewardObjects, int currentDay);
};

}  // namespace sh

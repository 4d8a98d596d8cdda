#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "rewards/DailyRewardObject.h"

namespace sh {

class WindowObject;

// Decides at launch which day of the seven-day cycle may be claimed, and offers it. Days are
// whole 24-hour periods since the last claim; missing one restarts the cycle.
class DailyReward : public Component {
 public:
  static DailyReward* Instance;

  static constexpr const char* kPlayDateOldKey = "PlayDateOld";
  static constexpr const char* kPlayGameCountKey = "PlayGameCount";
  // One day of the cycle.
  static constexpr double kCycleHours = 24.0;

  // Sized once by the build and never resized: the tiles refer to these records by address.
  std::vector<DailyRewardObject> DailyRewards;
  WindowObject* DailyRewardWindow = nullptr;
  // 1-based day claimable now; 0: none.
  int availableReward = 0;
  // 1-based day of the last claim; 0 when the cycle starts over.
  int lastReward = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void CheckIfAvailable();
  // The position of that very record in DailyRewards, or -1.
  int GetRewardDayIndex(const DailyRewardObject& dailyReward) const;
  // After a claim nothing more is claimable until the next launch.
  void OnRewardClaimed() { availableReward = 0; }

 private:
  void DecideByDays(int days);
};

}  // namespace sh

#pragma once
#include "platform/engine/Component.h"
#include "rewards/DailyRewardObject.h"

namespace sh {

class Image;
class Text;
class Button;

// One day tile of the daily window; sits on the tile's button.
class DailyRewardObjectUI : public Component {
 public:
  static constexpr float kClaimableScaleX = 1.1f;
  static constexpr float kClaimableScaleY = 1.05f;

  Image* coinsUI = nullptr;
  Image* gemsUI = nullptr;
  Image* bgUI = nullptr;
  Text* dayUI = nullptr;
  Text* amountUI = nullptr;
  // The record in DailyReward's list that this tile shows (the claim looks up its position).
  const DailyRewardObject* RewardObject = nullptr;

  // The claimable tile is enlarged and takes the claim; the others are still.
  void SetReward(const DailyRewardObject& rewardObject, bool currentDay);
  void OnDailyRewardClick();

 private:
  Button* TileButton() const;
  void SetClaimable(bool claimable);
  int claimListener_ = 0;
};

}  // namespace sh

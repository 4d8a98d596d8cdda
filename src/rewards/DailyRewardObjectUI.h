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
  // The tick over a day already claimed this week; may be null.
  Image* claimedUI = nullptr;

  // The claimable tile is enlarged and takes the claim; the others are still.
  void SetReward(const DailyRewardObject& rewardObject, bool currentDay);
  void OnDailyRewardClick();
  // Where the tile stands from the claimable day: below zero a day claimed this week (it
  // shows the tick), above zero a day still to come.
  void SetDaysFromToday(int days);
  bool IsClaimed() const { return daysFromToday_ < 0; }
  // The answer to a tap on a tile that cannot be claimed now: claimed, or when it comes.
  void OnRefusedTap();

 private:
  Button* TileButton() const;
  void SetClaimable(bool claimable);
  int claimListener_ = 0;
  int daysFromToday_ = 0;
};

}  // namespace sh

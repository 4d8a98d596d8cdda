#pragma once
#include "platform/ui/Picture.h"

namespace sh {

// One prize of the golden printer.
struct GoldenPrinterReward {
  enum class RewardType { Coins = 0, Gems = 1, Object = 2 };

  RewardType Type = RewardType::Coins;
  // Money or gems granted, or the merge level of the object.
  double Amount = 0.0;

  // The coin or gem icon, or the merge object's icon; null when the scene lacks it.
  PicturePtr GetPrizeIcon() const;
};

}  // namespace sh

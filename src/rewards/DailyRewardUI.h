#pragma once
#include "platform/engine/Component.h"
#include "rewards/DailyRewardObject.h"

namespace sh {

class Image;
class Text;

// The window that shows the reward just claimed; sits on the window's root, beside its
// WindowObject.
class DailyRewardUI : public Component {
 public:
  Image* coinsUI = nullptr;
  Image* gemsUI = nullptr;
  Image* coinsBGUI = nullptr;
  Image* gemsBGUI = nullptr;
  Text* amountUI = nullptr;

  // Shows the reward, then pays it.
  void SetReward(const DailyRewardObject& rewardObject);
};

}  // namespace sh

#include "rewards/DailyRewardButtonUI.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "rewards/DailyReward.h"

namespace sh {

void DailyRewardButtonUI::Update() {
  const bool claimable = DailyReward::Instance && DailyReward::Instance->availableReward > 0;
  if (OpenButton) OpenButton->interactable = claimable;
  if (Badge && Badge->ActiveSelf() != claimable) Badge->SetActive(claimable);
}

}  // namespace sh

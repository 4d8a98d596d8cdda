/*
 * Fills the window for a claimed reward and credits the amount through EconomyManager, with the
 * display first and the payment last.
 */
#include "rewards/DailyRewardUI.h"

#include <string>

#include "core/EconomyManager.h"
#include "core/NumberSystem.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Widgets.h"

namespace sh {
namespace {

void SetShown(Image* image, bool shown) {
  if (image) image->Owner().SetActive(shown);
}

}  // namespace

// Each call pays again, so the claim must be recorded beforehand, as
// DailyRewardObjectUI::OnDailyRewardClick does.
void DailyRewardUI::SetReward(const DailyRewardObject& rewardObject) {
  const bool gems = rewardObject.RewardType == DailyRewardType::Gems;
  if (amountUI)
    amountUI->text =
        gems ? std::to_string(rewardObject.Amount) : NumberSystem::OutputTwoNumbers(rewardObject.Amount);
  SetShown(coinsUI, !gems);
  SetShown(coinsBGUI, !gems);
  SetShown(gemsUI, gems);
  SetShown(gemsBGUI, gems);
  EconomyManager* economy = EconomyManager::Instance;
  // Without an economy the window still shows the amount, but nothing is credited.
  if (!economy) return;
  if (gems)
    economy->AddGems(rewardObject.Amount, false);
  else
    economy->AddMoney(rewardObject.Amount, false);
}

}  // namespace sh

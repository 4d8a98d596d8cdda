/*
 * Chooses a prize's icon by its type, asking GameManager for coins and gems and
 * ObjectMergerManager for merge objects.
 */
#include "rewards/GoldenPrinterReward.h"

#include "core/GameManager.h"
#include "merge/ObjectMergerManager.h"

namespace sh {

PicturePtr GoldenPrinterReward::GetPrizeIcon() const {
  switch (Type) {
    case RewardType::Gems:
      return GameManager::Instance ? GameManager::Instance->GetIcon("Gem") : nullptr;
    case RewardType::Coins:
      return GameManager::Instance ? GameManager::Instance->GetIcon("Coin") : nullptr;
    case RewardType::Object:
      // Amount is a merge level here, not a sum: 1.0 asks for the icon of level 1.
      return ObjectMergerManager::Instance
                 ? ObjectMergerManager::Instance->GetObjectIcon(static_cast<int>(Amount))
                 : nullptr;
  }
  return nullptr;
}

}  // namespace sh

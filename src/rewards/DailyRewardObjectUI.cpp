#include "rewards/DailyRewardObjectUI.h"

#include <string>

#include "core/NumberSystem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/services/DateTime.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Widgets.h"
#include "rewards/DailyReward.h"
#include "rewards/DailyRewardUI.h"
#include "rewards/DailyRewardWindowUI.h"
#include "rewards/NotificationsManager.h"
#include "rewards/TimeManager.h"
#include "shell/NoticeUI.h"
#include "shell/Toast.h"
#include "shell/WindowObject.h"

namespace sh {
namespace {

void SetShown(Image* image, bool shown) {
  if (image) image->Owner().SetActive(shown);
}

WindowObject* WindowOf(const Component* component) {
  return component ? component->Owner().GetComponent<WindowObject>() : nullptr;
}

}  // namespace

Button* DailyRewardObjectUI::TileButton() const { return Owner().GetComponent<Button>(); }

void DailyRewardObjectUI::SetClaimable(bool claimable) {
  Owner().transform.localScale = claimable ? Vec3(kClaimableScaleX, kClaimableScaleY, 1.0f) : Vec3(1.0f);
  Button* button = TileButton();
  if (!button) return;
  button->interactable = claimable;
  // One claim listener at most, however often the tile is filled.
  button->onClick.RemoveListener(claimListener_);
  claimListener_ = claimable ? button->onClick.AddListener([this] { OnDailyRewardClick(); }) : 0;
}

void DailyRewardObjectUI::SetReward(const DailyRewardObject& rewardObject, bool currentDay) {
  RewardObject = &rewardObject;
  SetClaimable(currentDay);
  if (dayUI) dayUI->text = DailyRewardDaysName(rewardObject.RewardDay);
  const bool gems = rewardObject.RewardType == DailyRewardType::Gems;
  if (amountUI)
    amountUI->text = "+" + (gems ? std::to_string(rewardObject.Amount)
                                 : NumberSystem::OutputTwoNumbers(rewardObject.Amount));
  SetShown(coinsUI, !gems);
  SetShown(gemsUI, gems);
}

void DailyRewardObjectUI::SetDaysFromToday(int days) {
  daysFromToday_ = days;
  SetShown(claimedUI, days < 0);
}

void DailyRewardObjectUI::OnRefusedTap() {
  if (!RewardObject) return;
  const std::string day = DailyRewardDaysName(RewardObject->RewardDay);
  const std::string text = daysFromToday_ < 0   ? day + " is claimed"
                           : daysFromToday_ == 0 ? day + " comes on your next visit"
                           : daysFromToday_ == 1 ? day + " comes tomorrow"
                                                 : day + " comes in " + std::to_string(daysFromToday_) + " days";
  Toast::Say(GetScene(), text);
}

void DailyRewardObjectUI::OnDailyRewardClick() {
  if (!RewardObject) return;
  // Disarmed first, so nothing can claim this day a second time.
  SetClaimable(false);
  SetDaysFromToday(-1);
  if (DailyReward::Instance) DailyReward::Instance->OnRewardClaimed();

  Scene& scene = GetScene();
  if (WindowObject* daily = WindowOf(scene.FindObjectOfType<DailyRewardWindowUI>())) daily->OnWindowClose();

  // The claim is recorded, durably, before anything is paid: a game that dies in between
  // loses this day's reward rather than paying it twice, and a claim that cannot be recorded
  // pays nothing and is offered again at the next launch. It is recorded at the latest time
  // the game has seen, so a clock that went back does not bring the next day closer.
  const int index = DailyReward::Instance ? DailyReward::Instance->GetRewardDayIndex(*RewardObject) : -1;
  PreferenceStore* prefs = scene.GetServices().prefs;
  const bool recorded =
      prefs && prefs->SetDurably({{DailyReward::kPlayGameCountKey, index + 1},
                                  {DailyReward::kPlayDateOldKey, DateTimeText::Format(TimeManager::LatestSeen(scene))}});
  if (!recorded) {
    NoticeUI::Tell(TimeManager::kNotRecordedNotice);
    return;
  }
  DailyRewardUI* claimed = scene.FindObjectOfType<DailyRewardUI>();
  if (claimed) claimed->SetReward(*RewardObject);
  if (WindowObject* window = WindowOf(claimed)) window->OnWindowOpen();
  if (NotificationsManager* notifications = scene.FindObjectOfType<NotificationsManager>())
    notifications->SendDailyRewardNotification();
}

}  // namespace sh

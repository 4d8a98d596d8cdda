#include "rewards/DailyRewardButtonUI.h"

#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "rewards/DailyReward.h"
#include "rewards/TimeManager.h"
#include "shell/AudioManager.h"
#include "shell/Toast.h"

namespace sh {
namespace {

constexpr double kDaySeconds = 24.0 * 3600.0;

}  // namespace

void DailyRewardButtonUI::Update() {
  const bool claimable = DailyReward::Instance && DailyReward::Instance->availableReward > 0;
  if (OpenButton) OpenButton->interactable = claimable;
  if (Badge && Badge->ActiveSelf() != claimable) Badge->SetActive(claimable);
}

}  // namespace sh

namespace sh {

std::string DailyRewardButtonUI::NextRewardText() const {
  // A day is a whole 24 hours after the last claim. Availability is decided at launch, so a
  // day that came round while the game stayed open waits for the next visit.
  const Scene& scene = GetScene();
  const std::optional<DateTime> lastClaim = TimeManager::ReadStored(scene, DailyReward::kPlayDateOldKey);
  if (!lastClaim) return "Next reward on your next visit";
  const double left = kDaySeconds - (TimeManager::NowAsStored(scene) - *lastClaim).TotalSeconds();
  if (left <= 0.0) return "Next reward on your next visit";
  return "Next reward in " + ShortDuration(left);
}

void DailyRewardButtonUI::OnRefusedTap() {
  if (DailyReward::Instance && DailyReward::Instance->availableReward > 0) return;
  if (auto* toast = GetScene().FindObjectOfType<Toast>()) toast->Show(NextRewardText());
  if (AudioManager::Instance) AudioManager::Instance->PlayOnButtonPressEffect();
}

}  // namespace sh

#include "core/LevelManagerUI.h"

#include "core/LevelManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "shell/Burst.h"
#include "shell/ScalePop.h"

namespace sh {

void LevelManagerUI::Start() {
  LevelManager* level = LevelManager::Instance;
  if (!level) return;
  levelUpListener_ = level->OnLevelUp.AddListener([this] { OnLevelUp(); });
  if (LevelUpButton)
    LevelUpButton->onClick.AddListener([] {
      if (LevelManager::Instance) LevelManager::Instance->OnLevelUp.Invoke();
    });
  preLevelUpListener_ = level->OnPreLevelUp.AddListener([this] { OnPreLevelUp(); });
}

void LevelManagerUI::OnDestroy() {
  // The level manager may outlive the HUD when a scene is torn down piece by piece.
  if (LevelManager* level = LevelManager::Instance) {
    level->OnLevelUp.RemoveListener(levelUpListener_);
    level->OnPreLevelUp.RemoveListener(preLevelUpListener_);
  }
}

void LevelManagerUI::UpdateLevelText(const std::string& text) {
  if (LevelTextUI) LevelTextUI->text = "Level " + text;
}

void LevelManagerUI::UpdateFillBar(float barValue) {
  if (LevelFillBarUI) LevelFillBarUI->fillAmount = barValue;
}

void LevelManagerUI::OnPreLevelUp() {
  if (LevelInfo) LevelInfo->SetActive(false);
  if (LevelUpButton) LevelUpButton->Owner().SetActive(true);
}

void LevelManagerUI::OnLevelUp() {
  if (LevelInfo) LevelInfo->SetActive(true);
  if (LevelUpButton) LevelUpButton->Owner().SetActive(false);
  if (!LevelInfo) return;
  // The new level arrives with a pop and a shower of sparks.
  if (auto* pop = LevelInfo->GetComponent<ScalePop>()) pop->Play();
  if (auto* sparks = LevelInfo->GetComponent<Burst>()) sparks->Play();
}

}  // namespace sh

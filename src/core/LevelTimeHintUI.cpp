/*
 * Show starts a countdown that Update runs down, while Refresh swaps the two texts by the time
 * left.
 */
#include "core/LevelTimeHintUI.h"

#include "core/LevelManager.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "shell/Toast.h"

namespace sh {

void LevelTimeHintUI::Show() {
  left_ = kSeconds;
  Refresh();
}

void LevelTimeHintUI::Update() {
  // The test comes before the subtraction, so the frame that crosses zero still refreshes and
  // brings the level text back.
  if (left_ <= 0.0f) return;
  left_ -= GetScene().DeltaTime();
  Refresh();
}

void LevelTimeHintUI::Refresh() {
  const bool shown = left_ > 0.0f;
  if (LevelText) LevelText->enabled = !shown;
  if (!TimeText) return;
  TimeText->enabled = shown;
  if (shown && LevelManager::Instance)
    TimeText->text = "Next level in " + ShortDuration(LevelManager::Instance->GetSecondsToLevelUp());
}

}  // namespace sh

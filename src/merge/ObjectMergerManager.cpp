/*
 * Holds the inventory and the merge level behind a single shared instance, and writes the game's
 * save when play changes them. Loading has an order: the catalogue pictures come first, because
 * their number is the highest level and bounds every later level check.
 */
#include "merge/ObjectMergerManager.h"

#include <algorithm>

#include "core/GameManager.h"
#include "persistence/SaveController.h"
#include "platform/engine/DebugLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "shell/ButtonAnimation.h"

namespace sh {

ObjectMergerManager* ObjectMergerManager::Instance = nullptr;

void ObjectMergerManager::Awake() { Instance = this; }

void ObjectMergerManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void ObjectMergerManager::Start() {
  if (!OpenObjectsButton) return;
  if (Button* button = OpenObjectsButton->Owner().GetComponent<Button>()) {
    ButtonAnimation* pulse = OpenObjectsButton;
    button->onClick.AddListener([pulse] { pulse->SetCanPlay(false); });
  }
}

// Appends without clearing, so it is meant to run once per load: a second run over 10 objects
// would make the highest level 20.
void ObjectMergerManager::GetAllObjectsFromGameManager() {
  const GameManager* game = GameManager::Instance;
  if (!game) return;
  for (const PrinterObject& object : game->AvailableObjects)
    Objects.push_back(ObjectMerger{object.ObjectIcon});
}

// Saves after the entry is in. A merge removes its two objects unsaved and then adds the result
// here, so one save covers the whole exchange.
void ObjectMergerManager::AddObject(int obj, bool fromSave) {
  if (OpenObjectsButton) OpenObjectsButton->SetCanPlay(true);
  currentObjects.push_back(obj);
  if (!fromSave && SaveController::Instance) SaveController::Instance->SaveGameValues();
}

// Takes out the first match only, so a merge calls it twice; an absent level changes nothing.
void ObjectMergerManager::RemoveObject(int obj) {
  const auto found = std::find(currentObjects.begin(), currentObjects.end(), obj);
  if (found != currentObjects.end()) currentObjects.erase(found);
}

void ObjectMergerManager::IncreaseCurrentLevel() {
  if (currentLevel >= GetMaxLevel()) return;
  ++currentLevel;
  if (SaveController::Instance) SaveController::Instance->SaveGameValues();
  OnMergeLevelRaised.Invoke();
}

// With 10 pictures, 0 becomes 1 and 14 becomes 10. The inner max keeps the upper bound from
// falling below 1, which std::clamp requires, when no pictures are loaded.
void ObjectMergerManager::SetCurrentLevel(int value) {
  DebugLog::Log("Setting current level");
  // A level below 1 has no catalogue object to print; such a record starts from the first.
  currentLevel = std::clamp(value, 1, std::max(GetMaxLevel(), 1));
}

PicturePtr ObjectMergerManager::GetObjectIcon(int level) const {
  if (level < 1 || level > GetMaxLevel()) return nullptr;
  return Objects[static_cast<size_t>(level - 1)].Icon;
}

}  // namespace sh

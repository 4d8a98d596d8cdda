/*
 * Passes the quests to the scene's list once, at Start; without a list nothing happens.
 */
#include "quests/QuestManager.h"

#include "platform/engine/Scene.h"
#include "quests/QuestsManagerUI.h"

namespace sh {

void QuestManager::Start() {
  if (auto* list = GetScene().FindObjectOfType<QuestsManagerUI>()) list->GenerateQuests(CurrentQuests);
}

}  // namespace sh

/*
 * Creates, resets and fills a row for each quest in order. Earlier rows are not removed, so a
 * second call adds to them.
 */
#include "quests/QuestsManagerUI.h"

#include "quests/QuestManagerUI.h"

namespace sh {

void QuestsManagerUI::GenerateQuests(const std::vector<QuestObject>& quests) {
  if (!ContentSpawn || !QuestPrefab) return;
  for (const QuestObject& quest : quests) {
    SceneObject& row = GetScene().Instantiate(QuestPrefab, ContentSpawn);
    row.transform.localPosition = Vec3(0.0f);
    row.transform.localScale = Vec3(1.0f);
    if (auto* ui = row.GetComponent<QuestManagerUI>()) ui->InitQuest(quest);
  }
}

}  // namespace sh

/*
 * Fills one quest row from the row's own copy of the quest, skipping widgets that are not set.
 */
#include "quests/QuestManagerUI.h"

#include "core/GameManager.h"
#include "core/NumberSystem.h"
#include "platform/ui/Widgets.h"

namespace sh {

void QuestManagerUI::InitQuest(const QuestObject& questObject) {
  quest = questObject;
  UpdateQuest();
}

void QuestManagerUI::UpdateQuest() {
  const auto requirements = quest.ReadRequirements();
  if (QuestDescription) QuestDescription->text = quest.GetQuestDescription();
  // An unreadable quest promises nothing rather than a reward of $0.00.
  if (QuestReward)
    QuestReward->text = requirements ? "$" + NumberSystem::OutputTwoNumbers(quest.GetQuestReward()) : "-";
  // Readable requirements mean the catalogue knew the name a moment ago; the lookup is repeated to
  // get the object itself. An unreadable quest leaves the icon's picture unchanged.
  if (QuestIcon && requirements && GameManager::Instance)
    if (const PrinterObject* object =
            GameManager::Instance->GetAvailableObjectByName(requirements->objectName))
      QuestIcon->picture = object->ObjectIcon;
}

}  // namespace sh

#pragma once
#include "platform/engine/Component.h"
#include "quests/QuestObject.h"

namespace sh {

class Image;
class Text;

// One row of the quest list: what to print and the reward.
class QuestManagerUI : public Component {
 public:
  Text* QuestDescription = nullptr;
  Text* QuestReward = nullptr;
  // The picture of the object to print; optional.
  Image* QuestIcon = nullptr;
  QuestObject quest;

  void InitQuest(const QuestObject& questObject);
  void UpdateQuest();
};

}  // namespace sh

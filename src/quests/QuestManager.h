#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "quests/QuestObject.h"

namespace sh {

// Holds the quests of the list, in display order, and has the list built before the first
// frame. Nothing counts, completes or pays a quest, and nothing of it is saved.
class QuestManager : public Component {
 public:
  std::vector<QuestObject> CurrentQuests;

  void Start() override;
};

}  // namespace sh

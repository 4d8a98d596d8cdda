#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "quests/QuestObject.h"

namespace sh {

// The quest list: one row per quest under ContentSpawn.
class QuestsManagerUI : public Component {
 public:
  SceneObject* ContentSpawn = nullptr;
  // One row; its root carries a QuestManagerUI.
  ObjectTemplate QuestPrefab;

  void GenerateQuests(const std::vector<QuestObject>& quests);
};

}  // namespace sh

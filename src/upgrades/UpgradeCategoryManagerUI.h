#pragma once
#include "platform/engine/Component.h"

namespace sh {

class SceneObject;

// One category's content panel on the upgrade screen.
class UpgradeCategoryManagerUI : public Component {
 public:
  // Where the panel's upgrade rows are placed.
  SceneObject* ContentSpawn = nullptr;

  SceneObject* GetContentSpawn() const { return ContentSpawn; }
};

}  // namespace sh

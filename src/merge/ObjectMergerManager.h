#pragma once
#include <vector>

#include "merge/ObjectMerger.h"
#include "platform/engine/Component.h"
#include "platform/engine/ListenerEvent.h"
#include "platform/ui/Picture.h"

namespace sh {

class ButtonAnimation;

// The merge objects the player owns (each just a level) and the merge level, which decides
// what every printer prints.
class ObjectMergerManager : public Component {
 public:
  static ObjectMergerManager* Instance;

  // Set by the build that makes the open-objects button; it pulses while new objects wait.
  ButtonAnimation* OpenObjectsButton = nullptr;
  // Entry k - 1 is the picture of level k; filled from the catalogue at load.
  std::vector<ObjectMerger> Objects;
  // One entry per owned object, in the order added; the saved record refers to this list.
  std::vector<int> currentObjects;
  int currentLevel = 1;
  // Fired after a merge raised the merge level (and the game was saved), for the screens that
  // greet the new object; the load's SetCurrentLevel fires nothing.
  ListenerEvent OnMergeLevelRaised;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  std::vector<int>& GetAllCurrentObjects() { return currentObjects; }
  void GetAllObjectsFromGameManager();
  // fromSave: re-adding a saved object, which does not save again.
  void AddObject(int obj, bool fromSave);
  void RemoveObject(int obj);
  int GetCurrentLevel() const { return currentLevel; }
  void IncreaseCurrentLevel();
  void SetCurrentLevel(int value);
  // Null outside 1..GetMaxLevel().
  PicturePtr GetObjectIcon(int level) const;
  int GetMaxLevel() const { return static_cast<int>(Objects.size()); }
};

}  // namespace sh

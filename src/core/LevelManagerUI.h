#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace sh {

class Button;
class Image;
class SceneObject;
class Text;
class WindowObject;

// The level bar in the HUD: the level display with its fill bar while the bar fills, the
// level-up button in its place once the bar is full.
class LevelManagerUI : public Component {
 public:
  SceneObject* LevelInfo = nullptr;
  Image* LevelFillBarUI = nullptr;
  Text* LevelTextUI = nullptr;
  Button* LevelUpButton = nullptr;
  // The level-up window; the scene opens it from the level-up button.
  WindowObject* LevelUpWindow = nullptr;

  void Start() override;
  void OnDestroy() override;

  void UpdateLevelText(const std::string& text);
  void UpdateFillBar(float barValue);
  // Reactions to LevelManager's events.
  void OnPreLevelUp();
  void OnLevelUp();

 private:
  int levelUpListener_ = 0;
  int preLevelUpListener_ = 0;
};

}  // namespace sh

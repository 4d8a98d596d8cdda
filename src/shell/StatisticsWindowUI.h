#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"

namespace sh {

class SceneObject;
class Text;
class WindowObject;

// The statistics window: writes what StatisticsManager counted into its texts when the
// window opens and about twice a second while it is shown.
class StatisticsWindowUI : public Component {
 public:
  Text* income = nullptr;
  Text* moneyEarned = nullptr;
  Text* sales = nullptr;
  Text* biggestSale = nullptr;
  Text* merges = nullptr;
  Text* levelUps = nullptr;
  Text* timePlayed = nullptr;
  Text* firstLaunch = nullptr;
  // One text per catalogue object, with its name.
  std::vector<std::pair<std::string, Text*>> printed;
  WindowObject* Window = nullptr;
  SceneObject* Panel = nullptr;  // the window's card, active while it is shown

  void Start() override;
  void Update() override;
  void Refresh();

  // "3d 4h 05m", "4h 05m", "5m 09s": the time played, to the minute past an hour.
  static std::string PlayTime(double seconds);

 private:
  float sinceRefresh = 0.0f;
};

}  // namespace sh

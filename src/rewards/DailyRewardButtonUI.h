#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace sh {

class Button;
class SceneObject;

// The bar button that brings back a daily window closed without claiming: it takes taps
// and shows its badge only while a day is claimable.
class DailyRewardButtonUI : public Component {
 public:
  Button* OpenButton = nullptr;
  SceneObject* Badge = nullptr;

  void Update() override;
  // What a tap says while nothing can be claimed: "Next reward in 5h 12m".
  std::string NextRewardText() const;
  // Shows NextRewardText on the HUD's toast.
  void OnRefusedTap();
};

}  // namespace sh

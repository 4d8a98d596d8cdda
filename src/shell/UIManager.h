#pragma once
#include "platform/engine/Component.h"

namespace sh {

class Text;

// Keeps the money and gem counters in step with the economy. Never polls: the counters
// change only when the economy fires its events.
class UIManager : public Component {
 public:
  Text* moneyText = nullptr;
  Text* gemsText = nullptr;

  void Start() override;
  void UpdateMoneyText();
  void UpdateGemsText();
};

}  // namespace sh

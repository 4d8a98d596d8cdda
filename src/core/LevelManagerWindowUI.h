#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace sh {

class Text;

// The payout text of the level-up window.
class LevelManagerWindowUI : public Component {
 public:
  Text* Coins = nullptr;

  void UpdateCoins(const std::string& coins);
};

}  // namespace sh

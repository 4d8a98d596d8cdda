#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace sh {

class Text;

// Writes the booster factor under the boost gauge ("×1.3"), so a tap says what it gives.
class BoostFactorLabel : public Component {
 public:
  Text* Label = nullptr;

  void Update() override;
  // The factor as the label shows it; a factor come to rest a hair under 1 reads "×1.0".
  static std::string FactorText(float factor);
};

}  // namespace sh

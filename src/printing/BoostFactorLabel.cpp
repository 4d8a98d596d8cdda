/*
 * Shows the current speed booster factor in a Text, refreshed on each Update.
 */
#include "printing/BoostFactorLabel.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/ui/Widgets.h"
#include "printing/SpeedBoosterButtonManager.h"

namespace sh {

std::string BoostFactorLabel::FactorText(float factor) {
  return fmt::format("×{:.1f}", std::max(factor, 1.0f));
}

void BoostFactorLabel::Update() {
  // Does nothing until Label is set.
  if (Label) Label->text = FactorText(SpeedBoosterButtonManager::CurrentFactor());
}

}  // namespace sh

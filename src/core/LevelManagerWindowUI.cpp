/*
 * Puts the payout, already formatted by the caller, into its text.
 */
#include "core/LevelManagerWindowUI.h"

#include "platform/ui/Widgets.h"

namespace sh {

void LevelManagerWindowUI::UpdateCoins(const std::string& coins) {
  if (Coins) Coins->text = coins;
}

}  // namespace sh

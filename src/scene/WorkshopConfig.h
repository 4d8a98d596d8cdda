#pragma once
// Reading the "workshops" section of assets/game.json into the long game's rules.
#include "scene/Config.h"
#include "workshop/WorkshopRules.h"

namespace sh {

// The rules, with each upgrade's new-game level from "upgradeCategories"; throws ConfigError
// naming the field on a mistake.
workshop::Rules ReadWorkshopRules(const GameConfig& config);

}  // namespace sh

#pragma once
// The printing line without the scene, for the balance simulator: one printer's cycle as the
// timeline of events of core/IncomeModel.h (the same rules and constants the game's own income
// figures come from), so that long spans of play can be advanced by events instead of
// 0.02-second ticks; and the money it earns, which the stepped game is checked against.
#include <cstdint>

#include "core/IncomeModel.h"

namespace sh {
class GameManager;
namespace balance {

using income::LegTicks;
using income::LevelsOf;
using income::LineLevels;
using income::PrinterTimeline;

// Money that `printers` printers earn in `seconds` from a new start at the game's current
// levels and prices, by the timelines (no level-ups, no purchases); the figure the stepped
// game is checked against.
double ModelMoney(const GameManager& game, int printers, double seconds, uint64_t seed = 1);

// The money of one sale at the game's current levels and merge level.
double SaleAmount(const GameManager& game);

}  // namespace balance
}  // namespace sh

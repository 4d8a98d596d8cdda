/*
 * Works out income by adding up the sales that complete within a time span, printer by printer.
 */
#include "tools/PrinterCycleModel.h"

#include "core/GameManager.h"

namespace sh::balance {

double SaleAmount(const GameManager& game) {
  return income::SaleAmountAt(game, income::IncomeLevelsOf(game));
}

double ModelMoney(const GameManager& game, int printers, double seconds, uint64_t seed) {
  const LineLevels levels = LevelsOf(game);
  const double amount = SaleAmount(game);
  double money = 0;
  for (int p = 0; p < printers; ++p) {
    PrinterTimeline line(0.0, seed + static_cast<uint64_t>(p));
    // A landing pays only if its sale also ends in time: with 60 seconds and a saleTime of 5, one
    // at 56 earns nothing.
    for (double landing = line.NextLanding([&] { return levels; }); landing + levels.saleTime <= seconds;
         landing = line.NextLanding([&] { return levels; }))
      money += amount;
  }
  return money;
}

}  // namespace sh::balance

#pragma once
// The printing line without the scene: one printer's cycle as a timeline of events (print end,
// delivery, landing, the delayed go-on, refills), timed by the game's own rules and constants,
// so that long spans of play can be advanced by events instead of 0.02-second ticks.
#include <cstdint>
#include <functional>
#include <random>

namespace sh {
class GameManager;
namespace balance {

// What the timeline needs from the game at the moment it needs it.
struct LineLevels {
  float printingSpeed = 1.0f;  // GameManager::GetPrintingSpeed()
  int capacity = 1;            // GameManager::GetCurrentFilamentCapacity()
  float saleTime = 20.0f;      // GameManager::GetSpeedSaleTime()
};
LineLevels LevelsOf(const GameManager& game);

// Ticks of a z leg at `speed` (the print at the printing speed, the return leg at 60): the
// fixed-step sum of dt x speed until it reaches the printer time, in the game's own float
// arithmetic.
int LegTicks(float speed, float printerTime);

// One printer from its creation on. Next() advances to its next landing in the crate and
// returns that time; the sale follows the sale time later.
class PrinterTimeline {
 public:
  PrinterTimeline(double startTime, uint64_t seed);
  // The time of the next landing; `levels` is read whenever the printer decides something.
  double NextLanding(const std::function<LineLevels()>& levels);
  // Moves every time the timeline holds by `seconds`: a stretch of steady printing that the
  // simulator credits at the settled rate instead of landing by landing. The cycle does not
  // depend on the clock, so the timeline goes on exactly as if it had printed through it.
  void Shift(double seconds);

 private:
  struct Pending {
    double time;
    bool refillEnd;  // else a go-on (ResetPrinter)
  };
  void Settle(double now);
  double DelayedReset();

  std::mt19937_64 random_;
  std::vector<Pending> pending_;
  double parkedAt_;      // the first tick at which the parked printer checks
  bool waiting_ = true;  // the start hook's
  int count_ = 0;
};

// Money that `printers` printers earn in `seconds` from a new start at the game's current
// levels and prices, by the timelines (no level-ups, no purchases); the figure the stepped
// game is checked against.
double ModelMoney(const GameManager& game, int printers, double seconds, uint64_t seed = 1);

// The money of one sale at the game's current levels and merge level.
double SaleAmount(const GameManager& game);

}  // namespace balance
}  // namespace sh

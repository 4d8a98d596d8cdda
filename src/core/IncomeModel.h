#pragma once
// What the workshop earns per second once its printers have settled into their cycle, from the
// printing line's own rules and constants rather than from sales counted over a past minute: the
// income line under the money counter, what an upgrade row says a purchase adds, the best buy,
// the time warps of the gem shop and the balance simulator all ask here.
//
// One printer's cycle is a timeline of events (the print at the fixed-step length of its leg, the
// one-second delivery and the fall into the crate, the go-on of the next object delayed by 0.5 to
// 2 seconds, the refill after "Filament Length" prints), stepped one landing at a time. The rate
// of a level set is the timeline's average over whole spools; sales follow the landings at the
// sale time, which delays the money and does not slow the printer.
#include <cstdint>
#include <functional>
#include <random>
#include <string_view>
#include <vector>

namespace sh {

class GameManager;

namespace income {

// What one printer's timeline reads from the game when it decides something.
struct LineLevels {
  float printingSpeed = 1.0f;  // GameManager::GetPrintingSpeed()
  int capacity = 1;            // GameManager::GetCurrentFilamentCapacity()
  float saleTime = 20.0f;      // GameManager::GetSpeedSaleTime()
  float boost = 1.0f;          // the booster factor, held
};
LineLevels LevelsOf(const GameManager& game, float boost = 1.0f);

// Fixed ticks of a z leg at `speed` (the print at the printing speed, the return leg at 60, both
// times the boost): the fixed-step sum of dt x speed until it reaches the printer time, in the
// game's own float arithmetic.
int LegTicks(float speed, float printerTime);
// Seconds from a print's end until its finished object lies in the crate's trigger: the carry,
// then whole fixed steps of free fall.
double LandingDelay();

// One printer from its creation on. NextLanding() advances to its next landing in the crate and
// returns that time (infinity when it never prints again); the sale follows the sale time later.
class PrinterTimeline {
 public:
  PrinterTimeline(double startTime, uint64_t seed);
  // `levels` is read whenever the printer decides something.
  double NextLanding(const std::function<LineLevels()>& levels);
  // Moves every time the timeline holds by `seconds`: a stretch of steady printing credited at
  // the settled rate instead of landing by landing. The cycle does not depend on the clock, so
  // the timeline goes on exactly as if it had printed through it.
  void Shift(double seconds);

 private:
  struct Pending {
    enum class Kind { GoOn, RefillEnd, Delivered };
    double time;
    Kind kind;
  };
  void Settle(double now);
  double DelayedReset();

  std::mt19937_64 random_;
  std::vector<Pending> pending_;
  double parkedAt_;      // the first tick at which the parked printer checks
  bool waiting_ = true;  // the start hook's
  int count_ = 0;
};

// Landings per second of one settled printer at `levels` (0 when it never prints).
double LandingsPerSecond(const LineLevels& levels);

// Everything the income depends on, taken from a running game and changed at will to ask what a
// purchase or a merge would bring.
struct IncomeLevels {
  int printers = 0;
  int printingSpeedLevel = 0;
  int filamentTypeLevel = 0;
  int filamentLengthLevel = 0;
  int profitLevel = 0;
  int mergeLevel = 1;
  float boost = 1.0f;

  // The level an upgrade of this name stands at here (0 for a name that drives no income).
  int Level(std::string_view upgradeName) const;
  // Sets it; for "Number Of Printers" the printers follow the level's change.
  void SetLevel(std::string_view upgradeName, int level);
};
// The running game's printers, levels and merge level; `boost` as given (1: the resting factor).
IncomeLevels IncomeLevelsOf(const GameManager& game, float boost = 1.0f);

// The money of one sale and the income per second at those levels, by the game's own rules.
double SaleAmountAt(const GameManager& game, const IncomeLevels& levels);
double IncomePerSecond(const GameManager& game, const IncomeLevels& levels);
// The running game now, with the booster's current factor.
double IncomePerSecond(const GameManager& game);
// What `seconds` of play bring at the resting factor: the time warp's payment.
double IncomeOfSeconds(const GameManager& game, double seconds);

}  // namespace income
}  // namespace sh

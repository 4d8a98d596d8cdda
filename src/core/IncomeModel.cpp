#include "core/IncomeModel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "core/GameManager.h"
#include "merge/ObjectMergerManager.h"
#include "platform/engine/Scene.h"
#include "printing/CompletedObjectController.h"
#include "printing/PrinterController.h"
#include "printing/PrinterModel.h"
#include "printing/SpeedBoosterButtonManager.h"

namespace sh::income {
namespace {

constexpr double kIncomeTick = Scene::kFixedStep;
constexpr double kIncomeGravity = 9.81;
// The rate is measured over whole spools after the first, and over at least this many
// landings, so the refill's share and the spread of the go-on delays both average out.
constexpr int kMeasuredLandings = 240;
// A spool longer than this (a designer's enormous "Filament Length") is measured in part: its
// refill is then a small share of the cycle anyway.
constexpr int kLongestMeasuredSpool = 4096;
// The delays drawn by the measuring timeline; its own generator, so asking leaves the game's
// random numbers alone.
constexpr uint64_t kMeasureSeed = 7;
// Level sets asked for in one run stay few (the upgrade rows ask about one level above each);
// the boost's fading factor adds one per tick while it lasts, so the cache starts over when full.
constexpr size_t kCachedRates = 512;

// The first tick strictly after `time`: a change made between ticks is seen by the next one.
double TickStrictlyAfter(double time) {
  double tick = (std::floor(time / kIncomeTick) + 1.0) * kIncomeTick;
  while (tick <= time) tick += kIncomeTick;  // rounding may land the product on `time` itself
  return tick;
}

int UpgradeLevelOf(const GameManager& game, std::string_view name) {
  const SaveablePrinterUpgrade* upgrade = game.GetPrinterUpgradeByName(name);
  return upgrade ? upgrade->CurrentLevel : 0;
}

}  // namespace

LineLevels LevelsOf(const GameManager& game, float boost) {
  return {game.GetPrintingSpeed(), game.GetCurrentFilamentCapacity(), game.GetSpeedSaleTime(), boost};
}

int LegTicks(float speed, float printerTime) {
  if (!(speed > 0.0f)) return 1 << 30;
  const float dt = static_cast<float>(kIncomeTick);
  float t = 0.0f;
  int ticks = 0;
  while (t / printerTime < 1.0f && ticks < (1 << 30)) {
    t += dt * speed;
    ++ticks;
  }
  return ticks;
}

double LandingDelay() {
  double fallen = 0, speed = 0;
  int ticks = 0;
  while (fallen <= PrinterModel::kTriggerBelowDrop) {
    speed += kIncomeGravity * kIncomeTick;
    fallen += speed * kIncomeTick;
    ++ticks;
  }
  return PrinterController::kDeliverySeconds + ticks * kIncomeTick;
}

PrinterTimeline::PrinterTimeline(double startTime, uint64_t seed) : random_(seed) {
  // A new printer first comes down from its parking height at the template's speed while its
  // first object's go-on is pending.
  parkedAt_ =
      startTime + (LegTicks(PrinterController::kReturnSpeed, GameManager::kPrinterTime) + 1) * kIncomeTick;
  pending_.push_back({startTime + DelayedReset(), Pending::Kind::GoOn});
}

double PrinterTimeline::DelayedReset() {
  std::uniform_real_distribution<double> delay(PrinterController::kResetDelayMin,
                                               PrinterController::kResetDelayMax);
  return delay(random_);
}

// Applies the deliveries, go-ons and refill ends that came before `now`, in their order.
void PrinterTimeline::Settle(double now) {
  std::stable_sort(pending_.begin(), pending_.end(),
                   [](const Pending& a, const Pending& b) { return a.time < b.time; });
  size_t done = 0;
  for (; done < pending_.size() && pending_[done].time < now; ++done) {
    switch (pending_[done].kind) {
      case Pending::Kind::Delivered:
        count_ += 1;
        break;
      case Pending::Kind::RefillEnd:
        count_ = 0;
        waiting_ = false;
        break;
      case Pending::Kind::GoOn:
        waiting_ = false;
        break;
    }
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(done));
}

double PrinterTimeline::NextLanding(const std::function<LineLevels()>& levels) {
  // A spool that holds no print refills for ever.
  if (levels().capacity < 1) return INFINITY;
  // Parked: check on every tick until the printer may go on and its spool holds another print.
  double now = parkedAt_;
  for (;;) {
    Settle(now);
    if (waiting_) {
      if (pending_.empty()) return INFINITY;  // nothing will ever let it go on
      now = std::max(now, TickStrictlyAfter(pending_.front().time));
      continue;
    }
    if (levels().capacity < count_ + 1) {
      waiting_ = true;
      pending_.push_back({now + PrinterController::kRefillSeconds, Pending::Kind::RefillEnd});
      now += kIncomeTick;
      continue;
    }
    break;
  }
  // The print, the delivery and the fall; the return leg runs meanwhile. The booster speeds
  // both legs, not the carry, the fall, the delays or the refill.
  const LineLevels at = levels();
  const int printTicks = LegTicks(at.printingSpeed * at.boost, GameManager::kPrinterTime);
  if (printTicks >= (1 << 30)) return INFINITY;
  const double printEnd = now + printTicks * kIncomeTick;
  // What came during the print still counts (a refill that ends restarts the spool), but the
  // print's end makes the printer wait again.
  Settle(printEnd);
  waiting_ = true;
  // The carry ends with the object counted against the spool and the next one prepared, whose
  // go-on is delayed; the landing lets the printer go on first. A boosted return leg parks the
  // printer before the carry ends, and a go-on that came meanwhile starts the next print on the
  // spool as it stands then.
  const double delivered = printEnd + PrinterController::kDeliverySeconds;
  const double landing = printEnd + LandingDelay();
  pending_.push_back({delivered, Pending::Kind::Delivered});
  pending_.push_back({landing, Pending::Kind::GoOn});
  pending_.push_back({delivered + DelayedReset(), Pending::Kind::GoOn});
  const int returnTicks = LegTicks(PrinterController::kReturnSpeed * at.boost, GameManager::kPrinterTime);
  parkedAt_ = printEnd + (returnTicks + 2) * kIncomeTick;
  return landing;
}

void PrinterTimeline::Shift(double seconds) {
  parkedAt_ += seconds;
  for (Pending& p : pending_) p.time += seconds;
}

double LandingsPerSecond(const LineLevels& levels) {
  if (levels.capacity < 1 || !(levels.printingSpeed * levels.boost > 0.0f)) return 0.0;
  static std::map<std::tuple<float, int, float>, double> rates;
  const auto key = std::tuple(levels.printingSpeed, levels.capacity, levels.boost);
  if (const auto found = rates.find(key); found != rates.end()) return found->second;
  if (rates.size() >= kCachedRates) rates.clear();

  PrinterTimeline line(0.0, kMeasureSeed);
  const auto fixed = [&] { return levels; };
  const int spool = std::min(levels.capacity, kLongestMeasuredSpool);
  const int measured = spool * std::max(1, (kMeasuredLandings + spool - 1) / spool);
  // The first spool starts from a new printer's descent; the steady state follows it.
  double from = 0;
  for (int i = 0; i < spool && std::isfinite(from); ++i) from = line.NextLanding(fixed);
  double to = from;
  for (int i = 0; i < measured && std::isfinite(to); ++i) to = line.NextLanding(fixed);
  const double rate = std::isfinite(to) && to > from ? measured / (to - from) : 0.0;
  return rates[key] = rate;
}

int IncomeLevels::Level(std::string_view name) const {
  if (name == upgrade_names::kPrintingSpeed) return printingSpeedLevel;
  if (name == upgrade_names::kFilamentType) return filamentTypeLevel;
  if (name == upgrade_names::kFilamentLength) return filamentLengthLevel;
  if (name == upgrade_names::kProfit) return profitLevel;
  if (name == upgrade_names::kNumberOfPrinters) return printers;
  return 0;
}

void IncomeLevels::SetLevel(std::string_view name, int level) {
  if (name == upgrade_names::kPrintingSpeed) printingSpeedLevel = level;
  if (name == upgrade_names::kFilamentType) filamentTypeLevel = level;
  if (name == upgrade_names::kFilamentLength) filamentLengthLevel = level;
  if (name == upgrade_names::kProfit) profitLevel = level;
  // The row holds the printers that stand; a purchase adds one per level.
  if (name == upgrade_names::kNumberOfPrinters) printers = std::max(level, 0);
}

IncomeLevels IncomeLevelsOf(const GameManager& game, float boost) {
  IncomeLevels levels;
  levels.printers = static_cast<int>(game.SpawnedPrinters.size());
  levels.printingSpeedLevel = UpgradeLevelOf(game, upgrade_names::kPrintingSpeed);
  levels.filamentTypeLevel = UpgradeLevelOf(game, upgrade_names::kFilamentType);
  levels.filamentLengthLevel = UpgradeLevelOf(game, upgrade_names::kFilamentLength);
  levels.profitLevel = UpgradeLevelOf(game, upgrade_names::kProfit);
  levels.mergeLevel = ObjectMergerManager::Instance ? ObjectMergerManager::Instance->currentLevel : 1;
  levels.boost = boost;
  return levels;
}

double SaleAmountAt(const GameManager& game, const IncomeLevels& levels) {
  const PrinterObject* object = game.GetObjectByIndex(levels.mergeLevel - 1);
  const double factor = static_cast<double>(game.GetIncomeFactorAtLevel(levels.profitLevel));
  return game.WithIncomeBonus(CompletedObjectController::SaleAmount(object ? object->ObjectPrice : 0.0, factor,
                                                                   levels.filamentTypeLevel));
}

double IncomePerSecond(const GameManager& game, const IncomeLevels& levels) {
  if (levels.printers <= 0) return 0.0;
  LineLevels line;
  line.printingSpeed = game.GetPrintingSpeedAtLevel(levels.printingSpeedLevel);
  line.capacity = game.GetFilamentCapacityAtLevel(levels.filamentLengthLevel);
  line.boost = levels.boost;
  const double income = levels.printers * SaleAmountAt(game, levels) * LandingsPerSecond(line);
  return std::isfinite(income) ? income : 0.0;
}

double IncomePerSecond(const GameManager& game) {
  return IncomePerSecond(game, IncomeLevelsOf(game, SpeedBoosterButtonManager::CurrentFactor()));
}

double IncomeOfSeconds(const GameManager& game, double seconds) {
  if (!(seconds > 0.0)) return 0.0;
  const double money = IncomePerSecond(game, IncomeLevelsOf(game)) * seconds;
  return std::isfinite(money) ? money : 0.0;
}

}  // namespace sh::income

#include "tools/PrinterCycleModel.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "merge/ObjectMergerManager.h"
#include "platform/engine/Scene.h"
#include "printing/CompletedObjectController.h"
#include "printing/PrinterController.h"
#include "printing/PrinterModel.h"

namespace sh::balance {
namespace {

constexpr double kTick = Scene::kFixedStep;
constexpr double kGravity = 9.81;

// The first tick strictly after `time`: a change made between ticks is seen by the next one.
double TickAfter(double time) {
  double tick = (std::floor(time / kTick) + 1.0) * kTick;
  while (tick <= time) tick += kTick;  // rounding may land the product on `time` itself
  return tick;
}

// Fixed steps of free fall until a dropped object has fallen into the crate's trigger.
double FallSeconds() {
  double fallen = 0, speed = 0;
  int ticks = 0;
  while (fallen <= PrinterModel::kTriggerBelowDrop) {
    speed += kGravity * kTick;
    fallen += speed * kTick;
    ++ticks;
  }
  return ticks * kTick;
}

}  // namespace

LineLevels LevelsOf(const GameManager& game) {
  return {game.GetPrintingSpeed(), game.GetCurrentFilamentCapacity(), game.GetSpeedSaleTime()};
}

int LegTicks(float speed, float printerTime) {
  if (!(speed > 0.0f)) return 1 << 30;
  const float dt = static_cast<float>(kTick);
  float t = 0.0f;
  int ticks = 0;
  while (t / printerTime < 1.0f && ticks < (1 << 30)) {
    t += dt * speed;
    ++ticks;
  }
  return ticks;
}

PrinterTimeline::PrinterTimeline(double startTime, uint64_t seed) : random_(seed) {
  // A new printer first comes down from its parking height at the template's speed while its
  // first object's go-on is pending.
  parkedAt_ = startTime + (LegTicks(PrinterController::kReturnSpeed, GameManager::kPrinterTime) + 1) * kTick;
  pending_.push_back({startTime + DelayedReset(), false});
}

double PrinterTimeline::DelayedReset() {
  std::uniform_real_distribution<double> delay(PrinterController::kResetDelayMin,
                                               PrinterController::kResetDelayMax);
  return delay(random_);
}

// Applies the go-ons and refill ends that came before `now`, in their order.
void PrinterTimeline::Settle(double now) {
  std::sort(pending_.begin(), pending_.end(),
            [](const Pending& a, const Pending& b) { return a.time < b.time; });
  size_t done = 0;
  for (; done < pending_.size() && pending_[done].time < now; ++done) {
    waiting_ = false;
    if (pending_[done].refillEnd) count_ = 0;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(done));
}

double PrinterTimeline::NextLanding(const std::function<LineLevels()>& levels) {
  // Parked: check on every tick until the printer may go on and its spool holds another print.
  double now = parkedAt_;
  for (;;) {
    Settle(now);
    if (waiting_) {
      if (pending_.empty()) return INFINITY;  // nothing will ever let it go on
      now = std::max(now, TickAfter(pending_.front().time));
      continue;
    }
    if (levels().capacity < count_ + 1) {
      waiting_ = true;
      pending_.push_back({now + PrinterController::kRefillSeconds, true});
      now += kTick;
      continue;
    }
    break;
  }
  // The print, the delivery and the fall; the return leg runs meanwhile.
  const LineLevels at = levels();
  const double printEnd = now + LegTicks(at.printingSpeed, GameManager::kPrinterTime) * kTick;
  // What came during the print still counts (a refill that ends restarts the spool), but the
  // print's end makes the printer wait again.
  Settle(printEnd);
  waiting_ = true;
  const double delivered = printEnd + PrinterController::kDeliverySeconds;
  Settle(delivered);
  count_ += 1;
  const double landing = delivered + FallSeconds();
  pending_.push_back({landing, false});
  pending_.push_back({delivered + DelayedReset(), false});
  parkedAt_ = printEnd + (LegTicks(PrinterController::kReturnSpeed, GameManager::kPrinterTime) + 2) * kTick;
  return landing;
}

void PrinterTimeline::Shift(double seconds) {
  parkedAt_ += seconds;
  for (Pending& p : pending_) p.time += seconds;
}

double SaleAmount(const GameManager& game) {
  const ObjectMergerManager* merger = ObjectMergerManager::Instance;
  const PrinterObject* object = game.GetObjectByIndex(merger ? merger->currentLevel - 1 : 0);
  const auto* profit = game.GetPrinterUpgradeByName(upgrade_names::kProfit);
  const auto* filament = game.GetPrinterUpgradeByName(upgrade_names::kFilamentType);
  const double income =
      static_cast<double>(game.IncomeRate.Evaluate(static_cast<float>(profit ? profit->CurrentLevel : 0)));
  return CompletedObjectController::SaleAmount(object ? object->ObjectPrice : 0.0, income,
                                               filament ? filament->CurrentLevel : 0);
}

double ModelMoney(const GameManager& game, int printers, double seconds, uint64_t seed) {
  const LineLevels levels = LevelsOf(game);
  const double amount = SaleAmount(game);
  double money = 0;
  for (int p = 0; p < printers; ++p) {
    PrinterTimeline line(0.0, seed + static_cast<uint64_t>(p));
    for (double landing = line.NextLanding([&] { return levels; }); landing + levels.saleTime <= seconds;
         landing = line.NextLanding([&] { return levels; }))
      money += amount;
  }
  return money;
}

}  // namespace sh::balance

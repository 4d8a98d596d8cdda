/*
 * Prices and pays for a finished object, and provides a reference to it that can outlive it. Awake
 * gives each controller a serial, FinishedObjectRef copies it, and Get compares the two before
 * handing the controller back. The price comes through printerParent, so a sale needs that printer
 * and its current object.
 */
#include "printing/CompletedObjectController.h"

#include <string>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "platform/engine/Scene.h"
#include "printing/PrinterController.h"
#include "shell/StatisticsManager.h"

namespace sh {
namespace {

uint64_t nextSerial = 1;

// An upgrade that isn't found counts as level 0.
int LevelOf(const GameManager& game, std::string_view upgradeName) {
  const auto* upgrade = game.GetPrinterUpgradeByName(upgradeName);
  return upgrade ? upgrade->CurrentLevel : 0;
}

}  // namespace

void CompletedObjectController::Awake() { serial_ = nextSerial++; }

void CompletedObjectController::ResetPrinter() {
  if (printerParent) printerParent->ResetPrinter();
}

// Each filament level adds 5% of the base: price 200, factor 1.5 and level 3 give 300 + 45 = 345.
double CompletedObjectController::SaleAmount(double price, double incomeFactor, int filamentLevel) {
  const double base = price * incomeFactor;
  return base + (base * static_cast<double>(5 * filamentLevel)) / 100.0;
}

// An early return for a missing printer or object leaves Sold() false and pays nothing.
void CompletedObjectController::OnObjectFinished() {
  // One object is paid once, however many sales were started for it.
  if (sold_ || !printerParent || !printerParent->CurrentObjectRef) return;
  sold_ = true;
  const GameManager& game = *GameManager::Instance;
  const double price = printerParent->CurrentObjectRef->ObjectPrice;
  const double income =
      static_cast<double>(game.GetIncomeFactorAtLevel(LevelOf(game, upgrade_names::kProfit)));
  soldFor_ = game.WithIncomeBonus(SaleAmount(price, income, LevelOf(game, upgrade_names::kFilamentType)));
  if (StatisticsManager::Instance) StatisticsManager::Instance->RecordSale(soldFor_);
  EconomyManager::Instance->AddMoney(soldFor_, false);
}

FinishedObjectRef::FinishedObjectRef(SceneObject& object) : object_(&object) {
  if (const auto* c = object.GetComponent<CompletedObjectController>()) serial_ = c->Serial();
}

// The scene check must precede any dereference, as object_ may dangle; the serial rejects a new
// object at a reused address.
CompletedObjectController* FinishedObjectRef::Get(const Scene& scene) const {
  if (!object_ || !scene.Contains(object_)) return nullptr;
  auto* c = object_->GetComponent<CompletedObjectController>();
  return c && c->Serial() == serial_ ? c : nullptr;
}

}  // namespace sh

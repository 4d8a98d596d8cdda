// Finished objects on their way to the box and their sale, on the real main scene.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "platform/physics/Colliders.h"
#include "printing/BoxController.h"
#include "printing/CompletedObjectController.h"
#include "printing/PrinterController.h"
#include "printing/PrinterModel.h"
#include "printing/SpeedBoosterButtonManager.h"
#include "support/GameHarness.h"

namespace sh {
namespace {

// Checks the sale sum as plain arithmetic, then follows objects from printer to money in a
// launched game. Some tests let printer 0 make the object; the others build one with LooseObject
// and hand it to the box through Land, which leaves the sale delay as the only wait. Amount works
// out the expected price from the levels at the moment it is called, and SavedMoney reads the
// balance back from the save. The order of steps matters: the speed of sale must be set before
// landing, the income levels before the sale.
TEST(SaleAmountTest, PriceTimesIncomePlusFivePercentPerFilamentLevel) {
  struct Case {
    double price, income;
    int filament;
    double amount;
  };
  // Income multiplies the price first and the filament bonus goes on top: 10 x 0.8 is 8, and 15
  // levels add 75 %, which gives 14.
  const Case cases[] = {{100, 1.5, 2, 165}, {100, 1.5, 0, 150}, {10, 0.8, 15, 14}, {0, 3, 4, 0}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(CompletedObjectController::SaleAmount(c.price, c.income, c.filament), c.amount)
        << c.price << " x " << c.income << " at filament " << c.filament;
}

class DeliveryAndSaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.Launch();
    game = GameManager::Instance;
    economy = EconomyManager::Instance;
    // A fatal failure in SetUp keeps the test body from running, so no test works with a null
    // pointer.
    ASSERT_TRUE(game && economy);
    printerRoot = game->SpawnedPrinters.at(0);
    // The parts are found by position, the controller at child 1 and the box at child 2, so
    // reordering the printer's children breaks this lookup.
    printer = printerRoot->Child(1)->GetComponent<PrinterController>();
    box = printerRoot->Child(2)->GetComponent<BoxController>();
    ASSERT_TRUE(printer && box);
  }

  void SetLevel(std::string_view upgrade, int level) {
    game->GetPrinterUpgradeByName(upgrade)->CurrentLevel = level;
  }

  // A finished object of printer 0, far away from every box, that a test hands to the box.
  // The printer itself is kept from printing, so only this object is sold.
  SceneObject& LooseObject() {
    // A spool of length 0 has room for no object, so no new print begins.
    SetLevel(upgrade_names::kFilamentLength, 0);
    SceneObject& object = harness.GetScene().Instantiate(printer->CurrentObjectRef->FinalObjectPrefab);
    object.SetWorldPosition(Vec3(-50, 5, 0));
    // Objects the printer makes already carry this link; here it has to be set by hand.
    object.GetComponent<CompletedObjectController>()->printerParent = printer;
    return object;
  }
  // Calls the trigger handler directly, so the object counts as landed without falling and without
  // being moved. The object must have a Collider.
  void Land(SceneObject& object) { box->OnTriggerEnter(*object.GetComponent<Collider>()); }

  // Reads the levels afresh, so call it once they are the ones that should count for the sale.
  double Amount() const {
    const double income = game->IncomeRate.Evaluate(
        static_cast<float>(game->GetPrinterUpgradeByName(upgrade_names::kProfit)->CurrentLevel));
    return CompletedObjectController::SaleAmount(
        printer->CurrentObjectRef->ObjectPrice, income,
        game->GetPrinterUpgradeByName(upgrade_names::kFilamentType)->CurrentLevel);
  }

  double SavedMoney() const {
    // With exceptions off, a broken save parses to a discarded value, which is not an object. NAN
    // equals nothing, so a missing or unreadable balance fails an EXPECT_EQ and cannot pass for
    // zero.
    const auto saved = nlohmann::json::parse(harness.ReadFile("LocalFileName"), nullptr, false);
    return saved.is_object() && saved.contains("currentCoins") ? saved["currentCoins"].get<double>() : NAN;
  }

  test::GameHarness harness;
  GameManager* game = nullptr;
  EconomyManager* economy = nullptr;
  SceneObject* printerRoot = nullptr;
  PrinterController* printer = nullptr;
  BoxController* box = nullptr;
};

TEST_F(DeliveryAndSaleTest, APrintedObjectIsCarriedDroppedIntoTheBoxAndSold) {
  // Price 100, income factor 1.5, "Filament Type" 2: 150 plus 10 %.
  for (PrinterObject& o : game->AvailableObjects) o.ObjectPrice = 100;
  game->IncomeRate = Curve::Constant(1.5f);
  SetLevel(upgrade_names::kFilamentType, 2);
  SetLevel(upgrade_names::kSpeedOfSale, 15);  // five seconds in the box
  SetLevel(upgrade_names::kPrintingSpeed, 30);
  // A disabled booster does not decay, so the factor set next holds for the whole test.
  SpeedBoosterButtonManager::Instance->enabled = false;
  SpeedBoosterButtonManager::Instance->currentSpeed = 2.0f;  // the carry takes a second all the same

  Scene& scene = harness.GetScene();
  CompletedObjectController* carried = nullptr;
  double madeAt = 0;
  // The limit of ten seconds makes a printer that delivers nothing fail the assert below; without
  // it the loop would never end.
  while (!carried && scene.Time() < 10) {
    harness.Session().Frame();
    carried = scene.FindObjectOfType<CompletedObjectController>();
    madeAt = scene.Time();
  }
  ASSERT_NE(carried, nullptr);
  SceneObject& object = carried->Owner();
  EXPECT_EQ(carried->printerParent, printer);
  EXPECT_EQ(object.GetComponent<RigidBody>(), nullptr) << "carried, not falling";
  const Vec3 drop = printer->DropObjectPoint->WorldPosition();
  while (!object.GetComponent<RigidBody>()) harness.Session().Frame();
  // Both times are read after whole frames, hence the leeway of two sixtieths of a second.
  EXPECT_NEAR(scene.Time() - madeAt, 1.0, 2.0 / 60);
  EXPECT_EQ(object.WorldPosition(), drop);
  EXPECT_EQ(printer->currentPrintedObjects, 1);

  // 2.5 s after the drop is short of the five-second sale, so the object must still be there and
  // unpaid.
  harness.Run(2.5);
  ASSERT_TRUE(scene.Contains(&object));
  const Vec3 lying = object.WorldPosition();
  const Vec3 boxAt = printerRoot->Child(2)->WorldPosition();
  EXPECT_NEAR(lying.x, boxAt.x, 0.5f);
  EXPECT_LT(lying.y, PrinterModel::kFloorTop + 0.8f) << "resting low in the crate";
  EXPECT_EQ(economy->currentMoney, 0);

  // Now 5.5 s after the drop. The five seconds run from landing, which leaves half a second for
  // the fall.
  harness.Run(3);
  EXPECT_FALSE(scene.Contains(&object));
  EXPECT_EQ(economy->currentMoney, 165);
  EXPECT_EQ(SavedMoney(), 165);
}

TEST_F(DeliveryAndSaleTest, SaleTimeZeroOrLessSellsOnTheNextFrame) {
  // The delay is 20 seconds less the level, so these two give 0 and -5 seconds.
  for (const int level : {20, 25}) {
    SetLevel(upgrade_names::kSpeedOfSale, level);
    SceneObject& object = LooseObject();
    const double before = economy->currentMoney;
    Land(object);
    // Landing by itself pays nothing, even without a delay; the money comes with the next frame.
    EXPECT_EQ(economy->currentMoney, before);
    harness.Session().Frame();
    EXPECT_DOUBLE_EQ(economy->currentMoney, before + Amount()) << "level " << level;
    // Only the address is looked up, because the object is gone by now.
    EXPECT_FALSE(harness.GetScene().Contains(&object));
  }
}

TEST_F(DeliveryAndSaleTest, AnObjectTouchingTheTriggerAgainIsSoldOnce) {
  SetLevel(upgrade_names::kSpeedOfSale, 18);  // two seconds
  SceneObject& object = LooseObject();
  Land(object);
  Land(object);
  harness.Run(1);
  // If this touch restarted the two seconds, the sale would come at 3 s and the checks at 2.5 s
  // would fail.
  Land(object);  // bounced out and back in
  harness.Run(1.5);
  EXPECT_DOUBLE_EQ(economy->currentMoney, Amount());
  EXPECT_FALSE(harness.GetScene().Contains(&object));
  // Leaves time for a second sale to show, should a repeated touch have started one.
  harness.Run(3);
  EXPECT_DOUBLE_EQ(economy->currentMoney, Amount());
}

TEST_F(DeliveryAndSaleTest, UpgradesBoughtWhileAnObjectLiesInTheBoxCountAtItsSale) {
  SetLevel(upgrade_names::kSpeedOfSale, 10);  // ten seconds, read at landing
  SceneObject& object = LooseObject();
  Land(object);
  // Read again now, this level would mean no delay at all and the object would be sold at once.
  SetLevel(upgrade_names::kSpeedOfSale, 20);
  SetLevel(upgrade_names::kFilamentType, 4);
  SetLevel(upgrade_names::kProfit, 10);
  // The ten seconds taken at landing still hold: unsold at 9.9 s, sold by 10.1 s.
  harness.Run(9.9);
  EXPECT_EQ(economy->currentMoney, 0);
  harness.Run(0.2);
  EXPECT_DOUBLE_EQ(economy->currentMoney, Amount());
}

TEST_F(DeliveryAndSaleTest, TenMinutesOfANewGameEarnExactlyTheSumOfItsSales) {
  Scene& scene = harness.GetScene();
  int sales = 0;
  double sum = 0;
  double last = economy->currentMoney;
  const double start = last;
  while (scene.Time() < 600) {
    harness.Session().Frame();
    if (economy->currentMoney == last) continue;
    // Each change of the balance is compared, so a loss, or two sales in one frame, would fail as
    // well.
    const double gain = economy->currentMoney - last;
    // Every gain of an untouched new game is one sale of a "Cup" at the starting levels.
    EXPECT_DOUBLE_EQ(gain, Amount()) << "at " << scene.Time();
    ++sales;
    sum += gain;
    last = economy->currentMoney;
    ASSERT_EQ(SavedMoney(), economy->currentMoney) << "the save follows every sale";
  }
  // One printer at 8 s per print, refills and the 20 s in the box: dozens of sales.
  EXPECT_GT(sales, 30);
  EXPECT_EQ(economy->currentMoney - start, sum);

  // Every object was sold in its turn: none piles up unsold, wherever it came to rest.
  EXPECT_LE(scene.FindObjectsOfType<CompletedObjectController>().size(), 4u);

  const auto state = harness.State();
  ASSERT_EQ(state["printers"].size(), 1u);
  EXPECT_EQ(state["printers"][0]["x"], 0.0);
  EXPECT_EQ(state["printers"][0]["object"], "Cup");
  EXPECT_EQ(state["boost"]["currentSpeed"], 1.0);
}

}  // namespace
}  // namespace sh

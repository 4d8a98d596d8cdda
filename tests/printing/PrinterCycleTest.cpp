// The printing cycle on the real main scene: timing of the print, sweep and return legs,
// the booster, the spool, and what a printer without an object does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/GameManager.h"
#include "platform/engine/Scene.h"
#include "platform/render/RenderComponents.h"
#include "printing/PrinterController.h"
#include "printing/SpeedBoosterButtonManager.h"
#include "support/GameHarness.h"

namespace sh {
namespace {

constexpr double kTick = Scene::kFixedStep;

// Samples one printer after each fixed tick. Made after the printers, it ticks after them.
class Probe : public Component {
 public:
  struct Sample {
    double time;
    float x, y, z;
    float clip;
    bool building, waiting;
    int printed;
    float legStart;  // TempAxisPos z: which z leg is under way
    float legEndX;   // TempAxisPos2 x: flips at the end of every sweep leg
    float xTimer;
    float spoolScale;
  };
  PrinterController* printer = nullptr;
  std::vector<Sample> samples;

  void FixedUpdate() override {
    const PrinterAxesObjects& axes = printer->PrinterAxesObjects;
    const auto* renderer =
        printer->CurrentObject ? printer->CurrentObject->GetComponent<MeshRenderer>() : nullptr;
    samples.push_back(
        {static_cast<double>(GetScene().FixedTickCount()) * Scene::kFixedStep,
         axes.XAxisObject->transform.localPosition.x, axes.YAxisObject->transform.localPosition.y,
         axes.ZAxisObject->transform.localPosition.z,
         renderer ? renderer->material.GetFloat("_ClipOffset") : NAN, printer->isBuilding, printer->waiting,
         printer->currentPrintedObjects, printer->TempAxisPos.z, printer->TempAxisPos2.x, printer->xAxisTimer,
         printer->FilamentObject->transform.localScale.x});
  }

  // Indices of the samples where `field` changes from the sample before.
  template <class F>
  std::vector<size_t> Changes(F field) const {
    std::vector<size_t> at;
    for (size_t i = 1; i < samples.size(); ++i)
      if (field(samples[i]) != field(samples[i - 1])) at.push_back(i);
    return at;
  }
};

class PrinterCycleTest : public ::testing::Test {
 protected:
  void SetUp() override { Launch(); }

  // A fresh game in a fresh data folder, so a case never loads what the one before saved.
  void Launch() {
    harnessOwner = std::make_unique<test::GameHarness>();
    test::GameHarness& harness = *harnessOwner;
    harness.Launch();
    game = GameManager::Instance;
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->SpawnedPrinters.empty());
    printer = game->SpawnedPrinters[0]->Child(1)->GetComponent<PrinterController>();
    ASSERT_NE(printer, nullptr);
    probe = &Harness().GetScene().CreateObject("Probe").AddComponent<Probe>();
    probe->printer = printer;
  }

  void SetLevel(std::string_view upgrade, int level) {
    game->GetPrinterUpgradeByName(upgrade)->CurrentLevel = level;
  }

  // Holds the booster at `factor`: a disabled booster neither decays nor is tapped.
  void HoldBooster(float factor) {
    SpeedBoosterButtonManager::Instance->enabled = false;
    SpeedBoosterButtonManager::Instance->currentSpeed = factor;
  }

  // Start and end times of every print, from the tick it begins to the tick it completes.
  std::vector<std::pair<double, double>> Prints() const {
    std::vector<std::pair<double, double>> prints;
    const auto changes = probe->Changes([](const Probe::Sample& s) { return s.building; });
    for (size_t i : changes)
      if (probe->samples[i].building)
        prints.push_back({probe->samples[i].time, NAN});
      else if (!prints.empty())
        prints.back().second = probe->samples[i].time;
    return prints;
  }

  test::GameHarness& Harness() { return *harnessOwner; }

  std::unique_ptr<test::GameHarness> harnessOwner;
  GameManager* game = nullptr;
  PrinterController* printer = nullptr;
  Probe* probe = nullptr;
};

TEST_F(PrinterCycleTest, PrintReturnAndSweepLastAsLongAsSpeedAndBoosterSay) {
  struct Case {
    int speedLevel;
    float booster;
  };
  for (const Case c : {Case{1, 1.0f}, Case{1, 2.0f}, Case{10, 1.0f}, Case{10, 2.0f}}) {
    SCOPED_TRACE(testing::Message() << "speed level " << c.speedLevel << ", booster " << c.booster);
    Launch();
    SetLevel(upgrade_names::kPrintingSpeed, c.speedLevel);
    HoldBooster(c.booster);
    const double speed = game->GetPrintingSpeed() * c.booster;
    Harness().Run(2.5 + 2 * (60.0 / speed + 3));

    const auto prints = Prints();
    ASSERT_GE(prints.size(), 2u);
    for (const auto& [begin, end] : prints) {
      if (std::isnan(end)) continue;
      EXPECT_NEAR(end - begin, 60.0 / speed, 1.5 * kTick);
    }

    // The return leg: from the tick it begins (z leg start switches to MaxAxisPos z) until z
    // stands at MinAxisPos z again.
    const auto zLegs = probe->Changes([](const Probe::Sample& s) { return s.legStart; });
    int returns = 0;
    for (size_t i : zLegs) {
      if (probe->samples[i].legStart != printer->MaxAxisPos.z || i < 5) continue;
      size_t j = i;
      while (j < probe->samples.size() && probe->samples[j].z != printer->MinAxisPos.z) ++j;
      if (j == probe->samples.size()) continue;
      EXPECT_NEAR(probe->samples[j].time - probe->samples[i].time, 1.0 / c.booster, 1.5 * kTick);
      ++returns;
    }
    EXPECT_GE(returns, 1);

    // Every sweep leg but the first of a print runs end to end in 2 / speed.
    const auto flips = probe->Changes([](const Probe::Sample& s) { return s.legEndX; });
    std::vector<double> legs;
    for (size_t k = 1; k < flips.size(); ++k)
      if (probe->samples[flips[k]].building && probe->samples[flips[k - 1]].building)
        legs.push_back(probe->samples[flips[k]].time - probe->samples[flips[k - 1]].time);
    ASSERT_GE(legs.size(), 3u);
    std::sort(legs.begin(), legs.end());
    EXPECT_NEAR(legs[legs.size() / 2], 2.0 / speed, 1.5 * kTick);
  }
}

TEST_F(PrinterCycleTest, TheHeadRevealsTheObjectUpToTheNozzleButNotOnTheCompletingTick) {
  Harness().Run(14);
  const auto prints = Prints();
  ASSERT_GE(prints.size(), 1u);
  const float height = printer->objectHeight;
  bool sawPrint = false;
  for (size_t i = 1; i < probe->samples.size(); ++i) {
    const Probe::Sample& s = probe->samples[i];
    const Probe::Sample& before = probe->samples[i - 1];
    if (s.building && s.z != printer->MinAxisPos.z) {  // the tick a print begins moves nothing
      sawPrint = true;
      EXPECT_FLOAT_EQ(s.clip, s.z - PrinterController::kNozzleDrop);
      EXPECT_LT(s.z, height);
    }
    if (before.building && !s.building) {
      // Completed: z reached the top, and the copy took the object's place at once.
      EXPECT_GE(s.z, height);
      EXPECT_EQ(s.clip, PrinterController::kHiddenClip);
      EXPECT_TRUE(s.waiting);
    }
  }
  EXPECT_TRUE(sawPrint);
}

TEST_F(PrinterCycleTest, SweepTimersCarryOverIntoTheNextPrint) {
  Harness().Run(25);
  const auto prints = Prints();
  ASSERT_GE(prints.size(), 2u);
  const auto at = [&](double time) {
    return std::find_if(probe->samples.begin(), probe->samples.end(),
                        [&](const Probe::Sample& s) { return s.time == time; });
  };
  const auto completed = at(prints[0].second);
  const auto begun = at(prints[1].first);
  ASSERT_NE(begun, probe->samples.end());
  ASSERT_NE(completed, probe->samples.end());
  EXPECT_GT(completed->xTimer, 0.0f);
  EXPECT_EQ(begun->xTimer, completed->xTimer);
  // The head leaves the centre as far along its first leg as the carried timer says.
  const auto first = begun + 1;
  const float timer = completed->xTimer + static_cast<float>(kTick) * game->GetPrintingSpeed();
  const float ex = printer->CurrentObject->GetComponent<MeshRenderer>()->GetMeshBounds().extents.x;
  EXPECT_FLOAT_EQ(first->x, std::min(timer / PrinterController::kSweepLegTime, 1.0f) * ex);
}

TEST_F(PrinterCycleTest, EachSpoolPrintsItsCapacityThenRefillsForFiveSeconds) {
  SetLevel(upgrade_names::kFilamentLength, 2);
  SetLevel(upgrade_names::kPrintingSpeed, 30);  // one second per print
  Harness().Run(40);
  const auto counts = probe->Changes([](const Probe::Sample& s) { return s.printed; });
  ASSERT_GE(counts.size(), 6u);
  int maxCount = 0;
  for (size_t i : counts) {
    const Probe::Sample& s = probe->samples[i];
    maxCount = std::max(maxCount, s.printed);
    // The spool shows what is left of it after each delivery, and is whole again after a refill.
    EXPECT_FLOAT_EQ(s.spoolScale, 1.0f - static_cast<float>(s.printed) / 2.0f);
  }
  EXPECT_EQ(maxCount, 2);

  // Between the delivery that emptied the spool and the next print: at least the refill.
  const auto prints = Prints();
  for (size_t i : counts) {
    if (probe->samples[i].printed != 2) continue;
    const double emptied = probe->samples[i].time;
    const auto next =
        std::find_if(prints.begin(), prints.end(), [&](const auto& p) { return p.first > emptied; });
    if (next == prints.end()) continue;
    EXPECT_GE(next->first - emptied, PrinterController::kRefillSeconds);
    EXPECT_LE(next->first - emptied, PrinterController::kRefillSeconds + 2.0 + 3 * kTick);
  }
}

TEST_F(PrinterCycleTest, ACapacityBelowOneNeverPrintsUntilMoreFilamentIsBought) {
  SetLevel(upgrade_names::kFilamentLength, 0);
  Harness().Run(30);
  EXPECT_TRUE(Prints().empty());
  EXPECT_EQ(printer->currentPrintedObjects, 0);
  EXPECT_TRUE(printer->waiting);
  EXPECT_EQ(printer->PrinterAxesObjects.ZAxisObject->transform.localPosition.z, printer->MinAxisPos.z);

  // The refills go on, so a longer spool is noticed at the next parked check.
  SetLevel(upgrade_names::kFilamentLength, 1);
  Harness().Run(5.5);
  EXPECT_FALSE(Prints().empty());
}

TEST_F(PrinterCycleTest, APrinterWithoutAnObjectStandsStill) {
  SceneObject& bare = Harness().GetScene().Instantiate(game->PrinterPrefab);
  bare.SetWorldPosition(Vec3(-30, 0, 0));
  auto* idle = bare.Child(1)->GetComponent<PrinterController>();
  ASSERT_NE(idle, nullptr);
  const Vec3 z = idle->PrinterAxesObjects.ZAxisObject->transform.localPosition;
  Harness().Run(10);
  EXPECT_EQ(idle->PrinterAxesObjects.ZAxisObject->transform.localPosition, z);
  EXPECT_FALSE(idle->isBuilding);
  EXPECT_EQ(idle->t, 0.0f);
  EXPECT_EQ(idle->CurrentObject, nullptr);
}

}  // namespace
}  // namespace sh

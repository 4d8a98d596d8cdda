// Crates hold what falls into them: at the highest printing speed, with the booster held near
// its top, every sale time and every object of the catalogue, no finished object ends outside
// a crate, and a full crate keeps its pile within its walls.
//
// The suite runs a few game minutes per case; SPOOLHAVEN_CRATE_SECONDS=S runs a row of 50
// printers for S seconds instead of 10 for two minutes (3600 for the hour).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "core/GameManager.h"
#include "merge/ObjectMergerManager.h"
#include "printing/PrinterModel.h"
#include "printing/SpeedBoosterButtonManager.h"
#include "support/GameHarness.h"
#include "tools/Workshop.h"

namespace sh {
namespace {

struct CrateCase {
  int printers;
  int speedOfSale;  // 0: the full twenty seconds in the crate
  double seconds;
};

struct Worst {
  int outside = 0;
  int mostInCrates = 0;
  double highestCentre = 0;
};

// Plays the case, going through the catalogue one object after another, and keeps the worst
// the crates showed at any second.
Worst Play(const CrateCase& c) {
  test::GameHarness harness;
  harness.Launch();
  GameManager& game = *GameManager::Instance;
  balance::SetUpWorkshop(game, c.printers, true);
  game.GetPrinterUpgradeByName(upgrade_names::kSpeedOfSale)->CurrentLevel = c.speedOfSale;
  const int objects = static_cast<int>(game.AvailableObjects.size());
  const double perObject = c.seconds / objects;
  Worst worst;
  for (double t = 0; t < c.seconds; t += 1.0) {
    ObjectMergerManager::Instance->currentLevel = 1 + std::min(objects - 1, static_cast<int>(t / perObject));
    SpeedBoosterButtonManager::Instance->currentSpeed = 3.0f;  // a player tapping as fast as it goes
    harness.Run(1.0);
    const auto crates = harness.State()["crates"];
    worst.outside = std::max(worst.outside, crates["outside"].get<int>());
    worst.mostInCrates = std::max(worst.mostInCrates, crates["inCrates"].get<int>());
    worst.highestCentre = std::max(worst.highestCentre, crates["highestCentre"].get<double>());
  }
  std::printf(
      "crates: %d printers, sale level %d, %.0f s: outside %d, most in crates %d, highest centre %.2f\n",
      c.printers, c.speedOfSale, c.seconds, worst.outside, worst.mostInCrates, worst.highestCentre);
  return worst;
}

class CrateTest : public ::testing::TestWithParam<CrateCase> {};

TEST_P(CrateTest, NothingEndsOutsideAndPilesStayWithinTheWalls) {
  const Worst worst = Play(GetParam());
  EXPECT_EQ(worst.outside, 0);
  EXPECT_GT(worst.mostInCrates, GetParam().printers) << "the crates did fill";
  EXPECT_LE(worst.highestCentre, PrinterModel::kBoxWallHeight) << "a pile rose above the rim";
}

// The full row: ten printers for two minutes in the suite, fifty for as long as asked.
CrateCase RowCase() {
  const char* s = std::getenv("SPOOLHAVEN_CRATE_SECONDS");
  const double seconds = s ? std::atof(s) : 0;
  return seconds > 0 ? CrateCase{50, 0, seconds} : CrateCase{10, 0, 120};
}

INSTANTIATE_TEST_SUITE_P(Crates, CrateTest,
                         ::testing::Values(CrateCase{1, 0, 400}, CrateCase{1, 15, 160}, CrateCase{3, 8, 160},
                                           RowCase()));

}  // namespace
}  // namespace sh

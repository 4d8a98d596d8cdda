// The steady-state income against the stepped game: once the printers have settled, the money
// the real scene earns over half an hour is what the model's income per second says, within 1 %,
// for a new workshop, a middle one where the late go-on of the last object lets a fast printer
// start early, one held at a boost of 2, and a late one with one-second prints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/IncomeModel.h"
#include "merge/ObjectMergerManager.h"
#include "platform/engine/SceneObject.h"
#include "printing/SpeedBoosterButtonManager.h"
#include "support/GameHarness.h"
#include "tools/Workshop.h"

namespace sh {
namespace {

// Holds the booster's factor where the test wants it, ahead of every printer's tick.
class HoldBoost : public Component {
 public:
  float factor = 1.0f;
  void FixedUpdate() override {
    if (SpeedBoosterButtonManager::Instance) SpeedBoosterButtonManager::Instance->currentSpeed = factor;
  }
};

struct SteadyCase {
  const char* name;
  int printers;
  bool late;
  int printingSpeed;  // 0: as the workshop has it
  int filamentLength;
  int mergeLevel;
  float boost;
};

class IncomeModelTest : public ::testing::TestWithParam<SteadyCase> {};

TEST_P(IncomeModelTest, TheSteppedGameEarnsWhatTheModelSaysOnceSettled) {
  const SteadyCase& c = GetParam();
  test::GameHarness harness;
  GameSession& session = harness.Create();
  // Created before the printers, so its tick comes before theirs.
  session.GetScene().CreateObject("Hold").AddComponent<HoldBoost>().factor = c.boost;
  session.Frame();
  GameManager& game = *GameManager::Instance;
  if (c.printingSpeed)
    game.GetPrinterUpgradeByName(upgrade_names::kPrintingSpeed)->CurrentLevel = c.printingSpeed;
  if (c.filamentLength)
    game.GetPrinterUpgradeByName(upgrade_names::kFilamentLength)->CurrentLevel = c.filamentLength;
  ObjectMergerManager::Instance->currentLevel = c.mergeLevel;
  balance::SetUpWorkshop(game, c.printers, c.late);

  harness.Run(120);  // every printer past its first spool
  const double model = income::IncomePerSecond(game, income::IncomeLevelsOf(game, c.boost));
  const double before = EconomyManager::Instance->currentMoney;
  constexpr double kSpan = 1800;
  harness.Run(kSpan);
  const double stepped = EconomyManager::Instance->currentMoney - before;
  std::printf("%s: stepped %.0f, model %.0f (%+.2f %%)\n", c.name, stepped, model * kSpan,
              100 * (model * kSpan - stepped) / stepped);
  ASSERT_GT(stepped, 0);
  EXPECT_LT(std::abs(model * kSpan - stepped) / stepped, 0.01);
  // The reading of the running game is the same figure at its booster's factor.
  EXPECT_DOUBLE_EQ(income::IncomePerSecond(game), model);
}

INSTANTIATE_TEST_SUITE_P(Workshops, IncomeModelTest,
                         ::testing::Values(SteadyCase{"new workshop, 4 printers", 4, false, 0, 0, 1, 1.0f},
                                           SteadyCase{"fast prints, 6 to a spool, vases", 3, false, 22, 6, 2,
                                                      1.0f},
                                           SteadyCase{"boost held at 2", 3, false, 12, 5, 1, 2.0f},
                                           SteadyCase{"late, one-second prints", 2, true, 0, 0, 3, 1.0f}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(IncomeModel, APrinterThatCannotPrintEarnsNothing) {
  EXPECT_EQ(income::LandingsPerSecond({7.5f, 0, 20.0f, 1.0f}), 0.0);  // a spool that holds nothing
  EXPECT_EQ(income::LandingsPerSecond({0.0f, 3, 20.0f, 1.0f}), 0.0);  // a stalled speed curve
  EXPECT_GT(income::LandingsPerSecond({7.5f, 1, 20.0f, 1.0f}), 0.0);
}

}  // namespace
}  // namespace sh

// Closing a workshop for a new one is one change of two files, the saved record and
// workshop.json. A power cut, and separately a kill, at each call boundary of the rebuild (and
// of the new workshop's first frame after it) leaves, once the game starts again, the old
// workshop with its money or the new one with its blueprints: never both, never neither.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "persistence/GameValues.h"
#include "platform/storage/FakeFileSystem.h"
#include "platform/storage/FileGroup.h"
#include "support/GameHarness.h"
#include "workshop/WorkshopManager.h"
#include "workshop/WorkshopState.h"

namespace sh {
namespace {

constexpr double kWorkshopMoney = 1e8;  // worth three blueprints in a first workshop

std::string RichFirstWorkshop() {
  GameValues values;
  values.upgradesLevels = {"Printing Speed:10", "Number Of Printers:8", "Profit:12"};
  values.currentCoins = kWorkshopMoney;
  values.currentGems = 40;
  return values.ToJson().dump();
}

enum class Interruption { PowerCut, Crash };

struct LeftAfter {
  int workshop;
  int blueprints;
  double money;
  int gems;
};

// Rebuilds with the device stopping at boundary `n`; returns what the next launch finds, and
// whether the stop came inside the rebuild's frame.
LeftAfter RebuildStoppingAt(Interruption stop, int n, bool& stoppedInside) {
  FakeFileSystem fs;
  test::GameHarness game;
  game.fileSystem = &fs;
  fs.SetFile(game.SavePath(), RichFirstWorkshop());
  game.Launch();
  if (stop == Interruption::PowerCut)
    fs.CutAfterCalls(n);
  else
    fs.CrashAfterCalls(n);
  EXPECT_TRUE(WorkshopManager::Instance->Rebuild());
  game.Session().Frame();  // the change and the reopen come at the frame's end
  game.Session().Frame();  // the new workshop's first frame (its opening is recorded)
  stoppedInside = fs.IsDown();
  game.Kill();
  if (!stoppedInside) fs.PowerCut();
  fs.Restart();
  // What the next launch reads, once it has finished a change the stop interrupted.
  FinishInterruptedCommit(fs, game.DataDir());
  const auto record = nlohmann::ordered_json::parse(fs.Content(game.SavePath()).value_or(""), nullptr, false);
  std::vector<std::string> problems;
  const GameValues values = GameValues::FromJson(record, problems);
  EXPECT_TRUE(record.is_object() && problems.empty()) << "the record is whole";
  int damaged = 0;
  const auto file = fs.Content(game.DataDir() + "/" + workshop::kStateFileName);
  const workshop::State state =
      file ? workshop::FromJson(nlohmann::json::parse(*file, nullptr, false), nullptr, 8, damaged)
           : workshop::State{};
  EXPECT_EQ(damaged, 0) << "workshop.json is whole";
  return {state.workshop, state.blueprints, values.currentCoins, values.currentGems};
}

TEST(RebuildCut, AtEveryCallBoundaryTheOldWorkshopOrTheNewOneSurvives) {
  for (const Interruption stop : {Interruption::PowerCut, Interruption::Crash}) {
    int boundaries = 0, newOnes = 0;
    for (int n = 0;; ++n) {
      SCOPED_TRACE((stop == Interruption::PowerCut ? "power cut" : "kill") + std::string(" after ") +
                   std::to_string(n) + " calls");
      bool inside = false;
      const LeftAfter left = RebuildStoppingAt(stop, n, inside);
      EXPECT_EQ(left.gems, 40) << "neither workshop lost";
      const bool old = left.workshop == 1 && left.blueprints == 0 && left.money == kWorkshopMoney;
      const bool fresh = left.workshop == 2 && left.blueprints == 3 && left.money < 1000;
      EXPECT_TRUE(old || fresh) << "workshop " << left.workshop << ", " << left.blueprints
                                << " blueprints, money " << left.money;
      newOnes += fresh;
      if (!inside) {
        EXPECT_TRUE(fresh) << "a rebuild that had returned did not survive a power cut";
        boundaries = n;
        break;
      }
    }
    // The statistics, the time of leaving, the journal, both files, the journal's removal and
    // the opening's mark: every step was stopped at.
    EXPECT_GT(boundaries, 20);
    EXPECT_GT(newOnes, 1);
    std::printf("%s: %d boundaries, the new workshop after %d of them\n",
                stop == Interruption::PowerCut ? "cuts" : "kills", boundaries, newOnes);
  }
}

}  // namespace
}  // namespace sh

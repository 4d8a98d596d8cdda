// The save cycle on an in-memory file system: what a failed write or a power cut during a save
// leaves of the player's record, and the save log's bound.
#include <gtest/gtest.h>

#include <set>

#include "core/CoreScene.h"

namespace sh::test {
namespace {

double SavedCoins(const std::string& text) {
  return nlohmann::json::parse(text)["currentCoins"].get<double>();
}

TEST(SaveCycle, AFailedWriteKeepsTheOldRecordAndTheNextGainSavesAgain) {
  CoreScene core;
  core.Start();
  core.economy->AddMoney(10, false);
  core.fs.FailAll(FakeFileSystem::Op::Rename);
  SaveController::ClearLog();
  core.economy->AddMoney(5, false);
  EXPECT_EQ(SaveController::logText.rfind("\nSave Started\nData Was Saved\nresult: Error, message: ", 0), 0u)
      << SaveController::logText;
  EXPECT_TRUE(SaveController::logText.ends_with("\nError saving data"));
  EXPECT_EQ(SavedCoins(*core.fs.Content(core.SavePath())), 10);

  core.fs.ClearFailures();
  core.economy->AddMoney(1, false);
  EXPECT_EQ(SavedCoins(*core.fs.Content(core.SavePath())), 16);
}

TEST(SaveCycle, APowerCutAtAnyMomentOfASaveLeavesTheOldOrTheNewRecord) {
  std::set<double> seen;
  for (int boundary = 0; boundary < 12; ++boundary) {
    SCOPED_TRACE(boundary);
    CoreScene core;
    core.Start();
    core.economy->AddMoney(10, false);
    core.fs.PowerCut();  // the first record is durable
    core.fs.CutAfterCalls(boundary);
    core.economy->AddMoney(5, false);
    core.fs.Restart();
    const auto left = core.fs.Content(core.SavePath());
    ASSERT_TRUE(left.has_value());
    const double coins = SavedCoins(*left);
    EXPECT_TRUE(coins == 10 || coins == 15) << coins;
    seen.insert(coins);
  }
  // The boundaries span the whole save: early cuts keep the old record, late ones the new.
  EXPECT_EQ(seen, (std::set<double>{10, 15}));
}

TEST(SaveCycle, TheSaveLogKeepsItsNewestNotesWithinItsBound) {
  CoreScene core;
  core.Start();
  for (int i = 0; i < 5000; ++i) core.save->SaveGameValues();
  EXPECT_LE(SaveController::logText.size(), SaveController::kMaxLogBytes);
  EXPECT_EQ(SaveController::logText.rfind("\n", 0), 0u);  // cut at a note's start
  EXPECT_TRUE(
      SaveController::logText.ends_with("\nSave Started\nData Was Saved\nresult: Success, message: "));
  EXPECT_EQ(core.save->saveCount, 5000);
}

}  // namespace
}  // namespace sh::test

// The import on the files alone: the game it replaces is kept aside whole, every file changes
// as one (a kill or a power cut at any call leaves the old game or the new one), the device's
// own preferences stay, and the backups rotate by age.
#include <gtest/gtest.h>

#include <string>

#include "persistence/GameTransfer.h"
#include "persistence/GameValues.h"
#include "platform/storage/DeferredSync.h"
#include "platform/storage/FakeFileSystem.h"
#include "platform/storage/FileGroup.h"
#include "support/GameHarness.h"

namespace sh {
namespace {

const std::string kTransferFolder = "/data";

std::string TransferRecord(double coins) {
  GameValues values;
  values.upgradesLevels = {"Printing Speed:3"};
  values.currentCoins = coins;
  return values.ToJson().dump();
}

struct OldGame {
  std::string record, prefs, stats;
};
const OldGame kOld{TransferRecord(100), R"({"ints":{"WindowWidth":700,"PlayGameCount":2},"strings":{}})", R"({"sales":1})"};

void SeedOldGame(FakeFileSystem& fs) {
  fs.SetFile(kTransferFolder + "/LocalFileName", kOld.record);
  fs.SetFile(kTransferFolder + "/preferences.json", kOld.prefs);
  fs.SetFile(kTransferFolder + "/statistics.json", kOld.stats);
}

SaveCodeContent IncomingGame() {
  SaveCodeContent content;
  content.exportedAt = "2026-12-24T09:30:00+00:00";
  content.files["LocalFileName"] = TransferRecord(98765.43);
  content.files["preferences.json"] = R"({"ints":{"PlayGameCount":5},"strings":{"PlayDateOld":"2026-12-24T09:00:00+00:00"}})";
  return content;  // no statistics: the new game has none
}

TEST(GameTransfer, ImportReplacesTheWholeGameAndKeepsTheOldOneAside) {
  FakeFileSystem fs;
  SeedOldGame(fs);
  const transfer::ImportResult result = transfer::ImportGame(fs, kTransferFolder, IncomingGame(), test::At(2026, 12, 24, 10));
  ASSERT_TRUE(result.done) << result.message;
  EXPECT_TRUE(result.keptAside);
  EXPECT_EQ(fs.Content(kTransferFolder + "/LocalFileName"), TransferRecord(98765.43));
  EXPECT_FALSE(fs.Exists(kTransferFolder + "/statistics.json")) << "a file the new game lacks goes";
  // The game's marks come from the code; the window's size stays the device's.
  EXPECT_EQ(fs.Content(kTransferFolder + "/preferences.json"),
            R"({"ints":{"PlayGameCount":5,"WindowWidth":700},"strings":{"PlayDateOld":"2026-12-24T09:00:00+00:00"}})");

  const auto before = transfer::ReadBackup(fs, kTransferFolder, transfer::kBeforeImport);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->files.at("LocalFileName"), kOld.record);
  EXPECT_EQ(before->files.at("statistics.json"), kOld.stats);
  EXPECT_EQ(before->files.at("preferences.json"), R"({"ints":{"PlayGameCount":2},"strings":{}})")
      << "the device's own keys are not part of a game";
  // Undo: importing the copy brings the old game back.
  ASSERT_TRUE(transfer::ImportGame(fs, kTransferFolder, *before, test::At(2026, 12, 24, 10, 1)).done);
  EXPECT_EQ(fs.Content(kTransferFolder + "/LocalFileName"), kOld.record);
  EXPECT_EQ(fs.Content(kTransferFolder + "/statistics.json"), kOld.stats);
  EXPECT_EQ(fs.Content(kTransferFolder + "/preferences.json"), R"({"ints":{"PlayGameCount":2,"WindowWidth":700},"strings":{}})");
}

TEST(GameTransfer, AKillOrACutAtAnyCallLeavesTheOldGameOrTheNewOneWhole) {
  const auto whichGame = [](FakeFileSystem& fs) -> std::string {
    const auto record = fs.Content(kTransferFolder + "/LocalFileName");
    const auto stats = fs.Content(kTransferFolder + "/statistics.json");
    if (record == kOld.record && stats == kOld.stats) return "old";
    if (record == TransferRecord(98765.43) && !stats) return "new";
    return "mixed: " + record.value_or("no record") + " / " + stats.value_or("no statistics");
  };
  FakeFileSystem probe;
  SeedOldGame(probe);
  transfer::ImportGame(probe, kTransferFolder, IncomingGame(), test::At(2026, 12, 24, 10));
  const int calls = probe.CallCount();
  ASSERT_GT(calls, 20);
  int sawOld = 0, sawNew = 0;
  for (const bool cut : {false, true})
    for (int at = 1; at <= calls; ++at) {
      FakeFileSystem fs;
      SeedOldGame(fs);
      cut ? fs.CutAfterCalls(at) : fs.CrashAfterCalls(at);
      transfer::ImportGame(fs, kTransferFolder, IncomingGame(), test::At(2026, 12, 24, 10));
      fs.Restart();
      // The next launch finishes what the journal holds before it reads anything.
      ASSERT_NE(FinishInterruptedCommit(fs, kTransferFolder).state, JournalState::Unreadable);
      const std::string game = whichGame(fs);
      ASSERT_TRUE(game == "old" || game == "new") << (cut ? "cut" : "kill") << " after call " << at << ": " << game;
      (game == "old" ? sawOld : sawNew)++;
    }
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
}

TEST(GameTransfer, ASaveOfTheReplacedGameNotYetDurableStaysBehindTheImport) {
  // The game was killed (no flush) with its last save in a newer copy, written on top of the
  // record of 100. The code imported holds that very record: an old backup of the game.
  FakeFileSystem fs;
  SeedOldGame(fs);
  const std::string path = kTransferFolder + "/LocalFileName";
  {
    double seconds = 0;
    DeferredSync killed(fs, [&seconds] { return seconds; });
    ASSERT_TRUE(killed.Write(path, kOld.record));
    ASSERT_TRUE(killed.Write(path, TransferRecord(150)));
  }
  ASSERT_EQ(ReadNewest(fs, path, 1 << 20).content, TransferRecord(150));
  SaveCodeContent backup = IncomingGame();
  backup.files["LocalFileName"] = kOld.record;
  const transfer::ImportResult result = transfer::ImportGame(fs, kTransferFolder, backup, test::At(2026, 12, 24, 10));
  ASSERT_TRUE(result.done) << result.message;
  EXPECT_EQ(ReadNewest(fs, path, 1 << 20).content, kOld.record)
      << "the next launch plays the imported record, not the replaced game's last save";
  EXPECT_EQ(transfer::Summarize(*transfer::ReadBackup(fs, kTransferFolder, transfer::kBeforeImport)).money, 150)
      << "the copy kept aside has that last save";
}

TEST(GameTransfer, AnImportThatCannotKeepTheOldGameOrWriteChangesNothing) {
  for (const char* failing : {"backups", "commit-journal"}) {
    FakeFileSystem fs;
    SeedOldGame(fs);
    fs.FailAll(FakeFileSystem::Op::Write, ENOSPC, failing);
    const transfer::ImportResult result = transfer::ImportGame(fs, kTransferFolder, IncomingGame(), test::At(2026, 12, 24, 10));
    EXPECT_FALSE(result.done) << failing;
    EXPECT_NE(result.message.find("nothing was changed"), std::string::npos) << result.message;
    EXPECT_EQ(fs.Content(kTransferFolder + "/LocalFileName"), kOld.record) << failing;
    EXPECT_EQ(fs.Content(kTransferFolder + "/preferences.json"), kOld.prefs) << failing;
    EXPECT_EQ(fs.Content(kTransferFolder + "/statistics.json"), kOld.stats) << failing;
  }
}

TEST(GameTransfer, BackupsRotateByAge) {
  FakeFileSystem fs;
  SeedOldGame(fs);
  const auto game = [](double coins, DateTime at) {
    SaveCodeContent content;
    content.exportedAt = DateTimeText::Format(at);
    content.files["LocalFileName"] = TransferRecord(coins);
    return content;
  };
  const auto money = [&fs](const char* slot) {
    const auto backup = transfer::ReadBackup(fs, kTransferFolder, slot);
    return backup ? transfer::Summarize(*backup).money : -1.0;
  };
  const DateTime t0 = test::At(2026, 12, 24, 10);
  const struct {
    double minutes, coins, recent, hour, day;
  } steps[] = {
      {0, 1, 1, 1, 1},          // empty slots are filled
      {10, 2, 2, 1, 1},         // only the recent one moves
      {20, 3, 3, 1, 1},
      {65, 4, 4, 3, 1},         // the hour slot is an hour old: it takes what the recent one held
      {24 * 60 + 5, 5, 5, 4, 3},  // the day slot a day old: it takes the hour slot's
      {-30, 6, 6, 5, 4},        // a clock set back: slots stamped ahead of it move on
  };
  for (const auto& step : steps) {
    const DateTime at = t0 + TimeSpan::FromSeconds(step.minutes * 60);
    ASSERT_TRUE(transfer::RotateBackups(fs, kTransferFolder, game(step.coins, at), at));
    EXPECT_EQ(money(transfer::kRecent), step.recent) << step.minutes;
    EXPECT_EQ(money(transfer::kHour), step.hour) << step.minutes;
    EXPECT_EQ(money(transfer::kDay), step.day) << step.minutes;
  }
}

}  // namespace
}  // namespace sh

// Saving the game on a device that fails: injected failures of single calls, power cuts at
// every call boundary of a save, and a disk that is full or read-only for a while. The game
// must never lose the record it had, never report a failure as success, never leave a
// temporary file behind, and save again at the next change once the device works.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/DebugLog.h"
#include "platform/storage/FileSystem.h"
#include "reliability/FakeDeviceGame.h"

namespace sh::test {
namespace {

using Op = FakeFileSystem::Op;

// ---------------------------------------------------------------------------------------
// Single failed calls

struct FailedCall {
  Op op;
  int error;
  // Whether the new record is in place despite the failure: only the folder sync fails after
  // the rename, and the game reports it since the name may not survive a power cut.
  bool newRecordInPlace;
};

class FailedCallTest : public testing::TestWithParam<FailedCall> {};

TEST_P(FailedCallTest, ASaveThatFailsReportsErrorKeepsAWholeRecordAndLeavesNoTemporaryFile) {
  const FailedCall c = GetParam();
  FakeDeviceGame game;
  const double before = *game.SavedCoins();
  game.fs.FailNth(c.op, 1, c.error);

  const double after = game.EarnAndSave();

  EXPECT_TRUE(FakeDeviceGame::LogEndsWithSaveError()) << SaveController::logText;
  EXPECT_EQ(game.SavedCoins(), c.newRecordInPlace ? after : before);
  EXPECT_TRUE(game.StrayFiles().empty()) << game.StrayFiles().front();
  EXPECT_EQ(game.fs.OpenHandles(), 0);

  // The next change saves again, and within a second the record is durable.
  const double later = game.EarnAndSave();
  EXPECT_FALSE(FakeDeviceGame::LogEndsWithSaveError());
  EXPECT_EQ(game.SavedCoins(), later);
  game.LetASecondPass();
  EXPECT_EQ(game.DurableCoins(), later);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWriteStep, FailedCallTest,
    testing::Values(FailedCall{Op::Open, EROFS, false}, FailedCall{Op::Open, EMFILE, false},
                    FailedCall{Op::Write, ENOSPC, false}, FailedCall{Op::Write, EIO, false},
                    FailedCall{Op::Sync, EIO, false}, FailedCall{Op::Close, EIO, false},
                    FailedCall{Op::Rename, EROFS, false}, FailedCall{Op::Rename, EXDEV, false},
                    FailedCall{Op::SyncDir, EIO, true}),
    [](const testing::TestParamInfo<FailedCall>& info) {
      return std::string(FakeFileSystem::OpName(info.param.op)) + "_" + std::to_string(info.param.error);
    });

TEST(FailedCalls, EverySaveOfALongRunWithRandomFailuresIsWholeAndReportedTruly) {
  FakeDeviceGame game;
  std::mt19937 rng(7);
  const Op ops[] = {Op::Open, Op::Write, Op::Sync, Op::Close, Op::Rename};
  double lastSaved = *game.SavedCoins();
  int failed = 0;
  for (int i = 0; i < 200; ++i) {
    // Saves made durable at once and saves gathered into the newer copy, mixed.
    if (rng() % 3 != 0) game.syncSeconds += DeferredSync::kInterval;
    if (rng() % 3 == 0) game.fs.FailNth(ops[rng() % 5], 1, EIO);
    const double money = game.EarnAndSave(1);
    const bool reportedError = FakeDeviceGame::LogEndsWithSaveError();
    failed += reportedError;
    game.fs.ClearFailures();
    ASSERT_EQ(game.SavedCoins(), reportedError ? lastSaved : money) << "save " << i;
    if (!reportedError) lastSaved = money;
  }
  EXPECT_TRUE(game.StrayFiles().empty());
  // A save that cannot be gathered is made durable at once instead, so fewer fail in all.
  EXPECT_GT(failed, 20);
}

// ---------------------------------------------------------------------------------------
// Power cuts and kills

// Something that writes a new record over the old one on a fake device.
class RecordWriter {
 public:
  virtual ~RecordWriter() = default;
  virtual FakeFileSystem& Fs() = 0;
  // Puts the old record back in place, durable, and brings the device up.
  virtual void Reset() = 0;
  // What comes before the step under test (not stopped); by default nothing.
  virtual void Prepare() {}
  // The step under test: writes a newer record and returns its coins.
  virtual double Save() = 0;
  // True when a returned step must have made its record survive a power cut.
  virtual bool DurableOnReturn() const { return true; }
  // The coins of the record the next launch reads.
  virtual std::optional<double> Left() { return CoinsOf(Fs().Content(kFakeSavePath)); }
};

enum class Stop { PowerCut, Crash };

// What a power cut (or a kill of the game) at each call boundary of one step left on the
// device; empty when every stop left the old or the new record, the save file itself stayed
// whole, a step that had returned lost nothing to a kill, and one that had returned and is
// durable on return survived a power cut after it. `calls` is how many calls one step made.
std::vector<std::string> StopAtEveryBoundary(RecordWriter& writer, Stop stop, int& calls) {
  std::vector<std::string> faults;
  FakeFileSystem& fs = writer.Fs();
  for (int n = 0;; ++n) {
    writer.Reset();
    writer.Prepare();
    if (stop == Stop::PowerCut)
      fs.CutAfterCalls(n);
    else
      fs.CrashAfterCalls(n);
    const double fresh = writer.Save();
    const bool stoppedInside = fs.IsDown();
    if (!stoppedInside && stop == Stop::PowerCut) fs.PowerCut();
    fs.Restart();
    const auto left = writer.Left();
    const std::string where = "stopped after " + std::to_string(n) + " calls: ";
    if (!left)
      faults.push_back(where + "no whole record");
    else if (*left != kSavedCoins && *left != fresh)
      faults.push_back(where + "a record that is neither the old nor the new one");
    else if (!stoppedInside && stop == Stop::Crash && *left != fresh)
      faults.push_back(where + "the save had returned, but a kill after it lost its record");
    else if (!stoppedInside && writer.DurableOnReturn() && *left != fresh)
      faults.push_back(where + "the save had returned, but its record did not survive a power cut");
    if (stop == Stop::PowerCut && !CoinsOf(fs.Content(kFakeSavePath)))
      faults.push_back(where + "the save file itself is not whole");
    // The first boundary past the step's last call is the first that the step outlives.
    if (!stoppedInside) {
      calls = n - 1;
      return faults;
    }
  }
}

// The game's own saves, in the three steps of its gathered fsyncs.
class GameWriter final : public RecordWriter {
 public:
  enum class Step {
    DurableSave,   // a save a second or more after the last durable one: durable at once
    GatheredSave,  // a save within that second: in the newer copy, not synced
    Flush,         // the newer copy made durable when its second is up
  };
  explicit GameWriter(Step step) : step_(step) {
    // One durable save first, so the clock's second has begun.
    game_.EarnAndSave();
  }
  FakeFileSystem& Fs() override { return game_.fs; }
  void Reset() override {
    game_.fs.Restart();
    for (int slot = 0; slot < kNewerCopies; ++slot) game_.fs.Remove(NewerCopyPath(kFakeSavePath, slot));
    game_.fs.SetFile(kFakeSavePath, RecordWithCoins(kSavedCoins));
  }
  void Prepare() override {
    if (step_ == Step::Flush) gathered_ = game_.EarnAndSave();
  }
  double Save() override {
    switch (step_) {
      case Step::DurableSave:
        game_.syncSeconds += DeferredSync::kInterval;
        return game_.EarnAndSave();
      case Step::GatheredSave:
        return game_.EarnAndSave();
      case Step::Flush:
        game_.LetASecondPass();
        return gathered_;
    }
    return 0;
  }
  bool DurableOnReturn() const override { return step_ != Step::GatheredSave; }
  std::optional<double> Left() override { return game_.SavedCoins(); }

 private:
  FakeDeviceGame game_;
  Step step_;
  double gathered_ = 0;
};

// The writers a careless developer might write: straight over the file, or a temporary file
// renamed over it without making its bytes or its name durable first.
class CarelessWriter final : public RecordWriter {
 public:
  enum class Mistake { OverwriteInPlace, RenameWithoutSync, RenameWithoutFolderSync };
  explicit CarelessWriter(Mistake mistake) : mistake_(mistake) {}
  FakeFileSystem& Fs() override { return fs_; }
  void Reset() override {
    fs_.Restart();
    fs_.SetFile(kFakeSavePath, RecordWithCoins(kSavedCoins));
  }
  double Save() override {
    coins_ += 5;
    const std::string bytes = RecordWithCoins(coins_);
    const std::string target =
        mistake_ == Mistake::OverwriteInPlace ? kFakeSavePath : "/data/LocalFileName.new";
    IFileSystem::Handle handle = -1;
    if (!fs_.OpenForWrite(target, handle)) return coins_;
    fs_.Write(handle, bytes.data(), bytes.size());
    if (mistake_ != Mistake::RenameWithoutSync) fs_.Sync(handle);
    fs_.Close(handle);
    if (mistake_ == Mistake::OverwriteInPlace) return coins_;
    fs_.Rename(target, kFakeSavePath);
    if (mistake_ != Mistake::RenameWithoutFolderSync) fs_.SyncDirectory(kFakeDataDir);
    return coins_;
  }

 private:
  FakeFileSystem fs_;
  Mistake mistake_;
  double coins_ = kSavedCoins;
};

// A kill anywhere loses nothing the game saved; a power cut loses at most the saves of the
// last second (the newer copy), never the durable record; a durable save or a flush that has
// returned survives a power cut.
TEST(PowerCut, AtEveryCallBoundaryOfASaveOrAFlushTheOldOrTheNewRecordSurvives) {
  using Step = GameWriter::Step;
  struct Case {
    const char* name;
    Step step;
    int calls;
  };
  for (const Case c : {Case{"durable save", Step::DurableSave, 6}, Case{"gathered save", Step::GatheredSave, 4},
                       Case{"flush", Step::Flush, 8}}) {
    for (const Stop stop : {Stop::PowerCut, Stop::Crash}) {
      SCOPED_TRACE(std::string(c.name) + (stop == Stop::PowerCut ? ", power cut" : ", kill"));
      GameWriter writer(c.step);
      int calls = 0;
      const auto faults = StopAtEveryBoundary(writer, stop, calls);
      EXPECT_TRUE(faults.empty()) << faults.front();
      // Durable: open, write, sync, close, rename, folder sync (and the removal of the two newer
      // copies that an earlier stop may have left). Gathered: the save file read for the newer
      // copy's mark, open, write, close. Flush: the durable six and the removal of both copies.
      EXPECT_GE(calls, c.calls);
      EXPECT_LE(calls, c.calls + 2);
    }
  }
}

// The check above would pass a game that never saves durably if it could not tell; these
// writers prove it can.
TEST(PowerCut, TheCheckCatchesWritersThatSkipASyncOrOverwriteInPlace) {
  struct Case {
    CarelessWriter::Mistake mistake;
    Stop caughtBy;
  };
  for (const Case c : {Case{CarelessWriter::Mistake::RenameWithoutSync, Stop::PowerCut},
                       Case{CarelessWriter::Mistake::RenameWithoutFolderSync, Stop::PowerCut},
                       Case{CarelessWriter::Mistake::OverwriteInPlace, Stop::Crash}}) {
    CarelessWriter writer(c.mistake);
    int calls = 0;
    EXPECT_FALSE(StopAtEveryBoundary(writer, c.caughtBy, calls).empty())
        << "mistake " << static_cast<int>(c.mistake);
  }
}

// Every sale saves the record whole; the fsyncs come at most once a second and at once when
// the game goes to the background, so a power cut costs at most the last second's sales.
TEST(GatheredSyncs, ABurstOfSavesCostsOneSyncASecondAndThePauseSyncsAtOnce) {
  FakeDeviceGame game;
  const auto syncs = [&] {
    return std::count_if(game.fs.Calls().begin(), game.fs.Calls().end(),
                         [](const FakeFileSystem::Call& call) { return call.op == Op::Sync; });
  };
  const double first = game.EarnAndSave();
  EXPECT_EQ(game.DurableCoins(), first) << "a save after a quiet second is durable at once";
  game.fs.ClearCalls();
  double money = 0;
  for (int i = 0; i < 20; ++i) money = game.EarnAndSave();
  EXPECT_EQ(syncs(), 0);
  EXPECT_EQ(game.SavedCoins(), money) << "a kill now loses nothing";
  EXPECT_EQ(game.DurableCoins(), first) << "a power cut now costs this second";

  game.syncSeconds += 0.5;
  game.Sync().FlushDue();
  EXPECT_EQ(syncs(), 0) << "not before the second is up";
  game.LetASecondPass();
  EXPECT_EQ(syncs(), 1);
  EXPECT_EQ(game.DurableCoins(), money);
  for (int slot = 0; slot < kNewerCopies; ++slot)
    EXPECT_FALSE(game.fs.Content(NewerCopyPath(kFakeSavePath, slot))) << "the newer copies go";

  const double beforePause = game.EarnAndSave(7);
  game.session->Background();
  EXPECT_EQ(game.DurableCoins(), beforePause) << "going to the background syncs at once";
  const double beforeQuit = game.EarnAndSave(7);
  game.session->Quit();
  EXPECT_EQ(game.DurableCoins(), beforeQuit) << "so does the quit";
}

// ---------------------------------------------------------------------------------------
// A full or read-only data folder

int LogLinesWith(const std::string& needle) {
  int count = 0;
  for (const std::string& line : DebugLog::Last(2000)) count += line.find(needle) != std::string::npos;
  return count;
}

struct BrokenDisk {
  const char* name;
  Op op;
  int error;
};

class BrokenDiskTest : public testing::TestWithParam<BrokenDisk> {};

TEST_P(BrokenDiskTest, TheGamePlaysOnSaysSoOnceKeepsTheOldFileAndSavesWhenTheDiskRecovers) {
  FakeDeviceGame game;
  game.session->RunSeconds(2);
  DebugLog::Clear();
  const auto before = game.fs.Content(kFakeSavePath);
  game.fs.FailAll(GetParam().op, GetParam().error);

  // Sales and the trip to the background each try to write.
  for (int i = 0; i < 5; ++i) game.EarnAndSave();
  game.session->Background();
  game.session->Foreground();
  game.session->RunSeconds(60);

  EXPECT_EQ(game.fs.Content(kFakeSavePath), before);
  EXPECT_EQ(LogLinesWith("The game could not be saved"), 1);
  EXPECT_EQ(LogLinesWith("Preferences could not be saved"), 1);
  EXPECT_TRUE(game.StrayFiles().empty());

  EXPECT_EQ(LogLinesWith("Notice: " + std::string(SaveController::kSaveFailingNotice)), 1) << "the player is told once";

  game.fs.ClearFailures();
  const double money = game.EarnAndSave();
  EXPECT_EQ(game.SavedCoins(), money);
  game.LetASecondPass();
  EXPECT_EQ(game.DurableCoins(), money);
  // Failing again after a success is news again.
  game.fs.FailAll(GetParam().op, GetParam().error);
  game.EarnAndSave();
  EXPECT_EQ(LogLinesWith("The game could not be saved"), 2);
}

// A full disk, then a quiet game: no sale comes to save again, yet the progress made while
// the disk was full reaches the file once it has room, at the latest at the quit. A folder
// deleted while the game runs is made again by the next save.
TEST(BrokenDisk, AFailedSaveIsTriedAgainWithoutANewSaleAndTheFolderIsMadeAgain) {
  {
    SCOPED_TRACE("a full disk that recovers");
    FakeDeviceGame game;
    game.fs.FailAll(Op::Write, ENOSPC);
    const double money = game.EarnAndSave(1000);
    game.fs.ClearFailures();
    EXPECT_NE(game.SavedCoins(), money);
    game.syncSeconds += SaveController::kRetrySeconds;
    game.session->Frame();
    // (A sale in that frame may have saved more.)
    EXPECT_GE(game.SavedCoins().value_or(0), money) << "tried again after a few seconds";
  }
  {
    SCOPED_TRACE("a full disk until the quit");
    FakeDeviceGame game;
    game.fs.FailAll(Op::Write, ENOSPC);
    const double money = game.EarnAndSave(1000);
    game.fs.ClearFailures();
    game.session->Quit();
    EXPECT_EQ(game.DurableCoins(), money) << "tried again at the quit";
  }
  {
    SCOPED_TRACE("the data folder deleted");
    FakeDeviceGame game;
    for (const std::string& file : game.fs.Files()) game.fs.Remove(file);
    game.fs.RemoveFolder(kFakeDataDir);
    const double money = game.EarnAndSave();
    EXPECT_EQ(game.SavedCoins(), money);
    EXPECT_EQ(game.DurableCoins(), money);
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, BrokenDiskTest,
                         testing::Values(BrokenDisk{"Full", Op::Write, ENOSPC},
                                         BrokenDisk{"ReadOnly", Op::Open, EROFS}),
                         [](const testing::TestParamInfo<BrokenDisk>& info) { return info.param.name; });

}  // namespace
}  // namespace sh::test

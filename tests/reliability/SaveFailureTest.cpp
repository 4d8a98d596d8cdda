// Saving the game on a device that fails: injected failures of single calls, power cuts at
// every call boundary of a save, and a disk that is full or read-only for a while. The game
// must never lose the record it had, never report a failure as success, never leave a
// temporary file behind, and save again at the next change once the device works.
#include <gtest/gtest.h>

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

  // The next change saves again, and this time the record is durable.
  const double later = game.EarnAndSave();
  EXPECT_FALSE(FakeDeviceGame::LogEndsWithSaveError());
  EXPECT_EQ(game.SavedCoins(), later);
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
    if (rng() % 3 == 0) game.fs.FailNth(ops[rng() % 5], 1, EIO);
    const double money = game.EarnAndSave(1);
    const bool reportedError = FakeDeviceGame::LogEndsWithSaveError();
    failed += reportedError;
    game.fs.ClearFailures();
    ASSERT_EQ(game.SavedCoins(), reportedError ? lastSaved : money) << "save " << i;
    if (!reportedError) lastSaved = money;
  }
  EXPECT_TRUE(game.StrayFiles().empty());
  EXPECT_GT(failed, 30);
}

// ---------------------------------------------------------------------------------------
// Power cuts

// Something that writes a new record over the old one on a fake device.
class RecordWriter {
 public:
  virtual ~RecordWriter() = default;
  virtual FakeFileSystem& Fs() = 0;
  // Puts the old record back in place, durable, and brings the device up.
  virtual void Reset() = 0;
  // Writes a newer record and returns its coins.
  virtual double Save() = 0;
};

enum class Stop { PowerCut, Crash };

// What a power cut (or a kill of the game) at each call boundary of one save left on the
// device; empty when every stop left the old or the new record and every save that had
// returned survived a power cut after it. `calls` is how many calls one save made.
std::vector<std::string> StopAtEveryBoundary(RecordWriter& writer, Stop stop, int& calls) {
  std::vector<std::string> faults;
  FakeFileSystem& fs = writer.Fs();
  for (int n = 0;; ++n) {
    writer.Reset();
    if (stop == Stop::PowerCut)
      fs.CutAfterCalls(n);
    else
      fs.CrashAfterCalls(n);
    const double fresh = writer.Save();
    const bool stoppedInside = fs.IsDown();
    if (!stoppedInside) fs.PowerCut();
    fs.Restart();
    const auto left = CoinsOf(fs.Content(kFakeSavePath));
    const std::string where = "stopped after " + std::to_string(n) + " calls: ";
    if (!left)
      faults.push_back(where + "no whole record");
    else if (stoppedInside && *left != kSavedCoins && *left != fresh)
      faults.push_back(where + "a record that is neither the old nor the new one");
    else if (!stoppedInside && *left != fresh)
      faults.push_back(where + "the save had returned, but its record did not survive a power cut");
    // The first boundary past the save's last call is the first that the save outlives.
    if (!stoppedInside) {
      calls = n - 1;
      return faults;
    }
  }
}

class GameWriter final : public RecordWriter {
 public:
  FakeFileSystem& Fs() override { return game_.fs; }
  void Reset() override {
    game_.fs.Restart();
    game_.fs.SetFile(kFakeSavePath, RecordWithCoins(kSavedCoins));
  }
  double Save() override { return game_.EarnAndSave(); }

 private:
  FakeDeviceGame game_;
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

TEST(PowerCut, AtEveryCallBoundaryOfASaveTheOldOrTheNewRecordSurvives) {
  for (const Stop stop : {Stop::PowerCut, Stop::Crash}) {
    GameWriter writer;
    int calls = 0;
    const auto faults = StopAtEveryBoundary(writer, stop, calls);
    EXPECT_TRUE(faults.empty()) << faults.front();
    // Open, write, sync, close, rename, folder sync.
    EXPECT_EQ(calls, 6);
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

  game.fs.ClearFailures();
  const double money = game.EarnAndSave();
  EXPECT_EQ(game.SavedCoins(), money);
  EXPECT_EQ(game.DurableCoins(), money);
  // Failing again after a success is news again.
  game.fs.FailAll(GetParam().op, GetParam().error);
  game.EarnAndSave();
  EXPECT_EQ(LogLinesWith("The game could not be saved"), 2);
}

INSTANTIATE_TEST_SUITE_P(Disks, BrokenDiskTest,
                         testing::Values(BrokenDisk{"Full", Op::Write, ENOSPC},
                                         BrokenDisk{"ReadOnly", Op::Open, EROFS}),
                         [](const testing::TestParamInfo<BrokenDisk>& info) { return info.param.name; });

}  // namespace
}  // namespace sh::test

// Saves made durable at most once a second: what ReadNewest takes from a newer copy, and what
// it leaves, against what a power cut or a stray writer can leave beside the file.
#include <gtest/gtest.h>

#include "platform/storage/DeferredSync.h"
#include "platform/storage/FakeFileSystem.h"
#include "platform/storage/FileGroup.h"

namespace sh {
namespace {

using Op = FakeFileSystem::Op;

const std::string kSyncFolder = "/data";
const std::string kSyncPath = kSyncFolder + "/LocalFileName";
const std::string kSyncNewer = NewerCopyPath(kSyncPath, 1);  // the first gathered save's

// A device with the durable file "one" and a newer copy "two" written on top of it.
struct SyncDevice {
  SyncDevice() {
    fs.SetFile(kSyncPath, "one");
    EXPECT_TRUE(sync.Write(kSyncPath, "one"));
    EXPECT_TRUE(sync.Write(kSyncPath, "two"));
  }
  double seconds = 0;
  FakeFileSystem fs;
  DeferredSync sync{fs, [this] { return seconds; }};
};

TEST(DeferredSync, TheNewerCopyIsReadOnlyWhenWholeAndWrittenOnTopOfTheFileAsItIs) {
  SyncDevice device;
  ASSERT_EQ(ReadNewest(device.fs, kSyncPath, 1024).content, "two");
  const std::string whole = *device.fs.Content(kSyncNewer);
  // The next save goes to the other copy, written over in place, and wins by its generation.
  ASSERT_TRUE(device.sync.Write(kSyncPath, "three!"));
  EXPECT_EQ(ReadNewest(device.fs, kSyncPath, 1024).content, "three!");
  ASSERT_TRUE(device.sync.Write(kSyncPath, "4"));
  EXPECT_EQ(ReadNewest(device.fs, kSyncPath, 1024).content, "4") << "a shorter copy over a longer one";
  // A kill in the middle of writing one copy leaves the other whole.
  device.fs.SetFile(kSyncNewer, device.fs.Content(kSyncNewer)->substr(0, 30));
  EXPECT_EQ(ReadNewest(device.fs, kSyncPath, 1024).content, "three!");
  struct Case {
    const char* name;
    std::optional<std::string> newer;  // nullopt: removed
    std::optional<std::string> file = "one";
    const char* reads;
  };
  const Case cases[] = {
      {"whole", whole, "one", "two"},
      {"gone", std::nullopt, "one", "one"},
      {"empty (a power cut before its bytes reached the disk)", "", "one", "one"},
      {"cut short", whole.substr(0, whole.size() - 1), "one", "one"},
      {"a byte changed", whole.substr(0, whole.size() - 1) + "X", "one", "one"},
      {"zeros", std::string(whole.size(), '\0'), "one", "one"},
      {"written on top of another content of the file", whole, "three", "three"},
      {"the file gone since", whole, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem fs;
    fs.CreateDirectories(kSyncFolder);
    if (c.file) fs.SetFile(kSyncPath, *c.file);
    if (c.newer) fs.SetFile(kSyncNewer, *c.newer);
    const FileRead read = ReadNewest(fs, kSyncPath, 1024);
    if (c.reads)
      EXPECT_EQ(read.content, c.reads);
    else
      EXPECT_EQ(read.error, ReadError::Missing);
  }
  // A newer copy that is there but cannot be read may hold the newest progress.
  device.fs.FailAll(Op::Read, EIO, ".newer-");
  EXPECT_EQ(ReadNewest(device.fs, kSyncPath, 1024).error, ReadError::Io);
}

TEST(DeferredSync, AFlushPutsTheNewestContentIntoTheFileAndRemovesTheCopyInOneFolderSync) {
  SyncDevice device;
  device.fs.ClearCalls();
  device.seconds = 0.9;
  device.sync.FlushDue();
  EXPECT_TRUE(device.sync.Pending(kSyncPath)) << "not before the second is up";
  device.seconds = 1.0;
  device.sync.FlushDue();
  EXPECT_FALSE(device.sync.Pending(kSyncPath));
  EXPECT_EQ(device.fs.DurableContent(kSyncPath), "two");
  EXPECT_FALSE(device.fs.DurableContent(kSyncNewer));
  std::vector<std::string> calls;
  for (const auto& call : device.fs.Calls()) calls.push_back(FakeFileSystem::OpName(call.op));
  EXPECT_EQ(calls, (std::vector<std::string>{"Open", "Write", "Sync", "Close", "Rename", "Remove", "Remove",
                                             "SyncDir"}));
}

// A flush that fails (the disk filled up) keeps the newest content pending and kill-safe in
// the newer copy, says so, and is tried again a second later.
TEST(DeferredSync, AFailedFlushKeepsTheNewerCopyAndIsTriedAgain) {
  SyncDevice device;
  device.fs.FailAll(Op::Write, ENOSPC);
  device.seconds = 1.0;
  device.sync.FlushDue();
  EXPECT_EQ(device.sync.LastFlush(kSyncPath).error, ENOSPC);
  EXPECT_EQ(ReadNewest(device.fs, kSyncPath, 1024).content, "two");
  device.fs.ClearFailures();
  device.seconds = 1.5;
  device.sync.FlushDue();
  EXPECT_TRUE(device.sync.Pending(kSyncPath)) << "a second after the failed try";
  device.seconds = 2.0;
  device.sync.FlushDue();
  EXPECT_TRUE(device.sync.LastFlush(kSyncPath));
  EXPECT_EQ(device.fs.DurableContent(kSyncPath), "two");
}

// A change of several files reads each file's content as its old one: the pending save is made
// durable first, so the journal knows the newest record, and the copy does not outlive it.
TEST(DeferredSync, AChangeOfSeveralFilesMakesThePendingSavesDurableFirst) {
  SyncDevice device;
  const CommitOutcome outcome =
      CommitFiles(device.fs, kSyncFolder, {{"LocalFileName", "four"}, {"rank.json", "1"}});
  ASSERT_TRUE(outcome.finished) << outcome.message;
  EXPECT_FALSE(device.sync.Pending(kSyncPath));
  EXPECT_FALSE(device.fs.Content(kSyncNewer));
  device.fs.PowerCut();
  EXPECT_EQ(ReadNewest(device.fs, kSyncPath, 1024).content, "four");
}

// A game killed within a second of a save leaves its newer copy on top of the file; a change
// made by the next process (which knows nothing pending) that writes the file's present content
// again, as an import of an old backup does, must not bring the killed game's save back.
TEST(DeferredSync, AChangeTakesAwayANewerCopyThatAnEarlierRunLeft) {
  FakeFileSystem fs;
  {
    SyncDevice killed;
    fs = killed.fs;
  }
  ASSERT_EQ(ReadNewest(fs, kSyncPath, 1024).content, "two");
  const CommitOutcome outcome = CommitFiles(fs, kSyncFolder, {{"LocalFileName", "one"}, {"rank.json", "1"}});
  ASSERT_TRUE(outcome.finished) << outcome.message;
  EXPECT_EQ(ReadNewest(fs, kSyncPath, 1024).content, "one");
  EXPECT_FALSE(fs.Content(kSyncNewer));
}

}  // namespace
}  // namespace sh

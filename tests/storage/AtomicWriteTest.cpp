// AtomicWriteFile and KeepAside against the fault-injecting fake: failed calls, power cuts
// and crashes at every call boundary, and writers that skip a step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "platform/storage/FakeFileSystem.h"
#include "platform/storage/FileSystem.h"

namespace sh {
namespace {

using Op = FakeFileSystem::Op;
using testing::HasSubstr;
using Files = std::vector<std::string>;

const std::string kPath = "/data/LocalFileName";
const std::string kOld = "{\"currentCoins\":12.5}";
const std::string kNew = "{\"currentCoins\":4096.25,\"currentGems\":3}";

// The rename is the step that puts the new content in place, so a failure at it or before it must
// leave the target as it was.
TEST(AtomicWrite, FailedCallKeepsOldFileLeavesNoTemporaryAndSaysWhy) {
  for (const Op op : {Op::Open, Op::Write, Op::Sync, Op::Close, Op::Rename}) {
    for (const int error : {ENOSPC, EIO, EROFS}) {
      SCOPED_TRACE(std::string(FakeFileSystem::OpName(op)) + " " + std::strerror(error));
      FakeFileSystem fs;
      fs.SetFile(kPath, kOld);
      fs.FailNth(op, 1, error);

      const FsResult result = AtomicWriteFile(fs, kPath, kNew);

      EXPECT_FALSE(result.ok);
      EXPECT_EQ(result.error, error);
      EXPECT_THAT(result.message, HasSubstr(kPath));
      EXPECT_THAT(result.message, HasSubstr(std::strerror(error)));
      EXPECT_EQ(fs.Content(kPath), kOld);
      // Listing the target alone proves that the temporary file was removed after the failure.
      EXPECT_EQ(fs.Files(), Files{kPath});
      // The handle must be given back even when the write, the sync or the close is what failed.
      EXPECT_EQ(fs.OpenHandles(), 0);
      // The old content has to be intact on the disk too, not just in what running programs see.
      fs.PowerCut();
      EXPECT_EQ(fs.Content(kPath), kOld);
    }
  }
}

// Once the rename is done the new content is visible and there is no way back. Without the folder
// sync a power cut could still undo the rename, so the write may not claim success.
TEST(AtomicWrite, FailedFolderSyncIsReportedThoughTheNewContentIsInPlace) {
  FakeFileSystem fs;
  fs.SetFile(kPath, kOld);
  fs.FailNth(Op::SyncDir, 1, EIO);

  const FsResult result = AtomicWriteFile(fs, kPath, kNew);

  EXPECT_FALSE(result.ok);
  EXPECT_THAT(result.message, HasSubstr("/data"));
  EXPECT_EQ(fs.Content(kPath), kNew);
  EXPECT_EQ(fs.Files(), Files{kPath});
}

// The data folder deleted while the game runs: made again, with the file in it.
TEST(AtomicWrite, AMissingFolderIsMadeAgain) {
  FakeFileSystem fs;
  ASSERT_TRUE(AtomicWriteFile(fs, "/gone/LocalFileName", kNew));
  fs.PowerCut();
  EXPECT_EQ(fs.Content("/gone/LocalFileName"), kNew);
  fs.FailAll(Op::CreateDirs, EACCES);
  EXPECT_EQ(AtomicWriteFile(fs, "/nowhere/LocalFileName", kNew).error, ENOENT);
}

// Never through a link or over a file planted at the temporary file's name, and with the
// permission bits of the file it replaces.
TEST(AtomicWrite, TheTemporaryFileIsNewAndKeepsTheOldFilesMode) {
  // The name of this process's latest temporary file, from a write killed after its open.
  FakeFileSystem probe;
  probe.CreateDirectories("/data");
  probe.CrashAfterCalls(1);
  AtomicWriteFile(probe, kPath, kNew);
  const std::string latest = probe.Files().back();
  const unsigned long counter = std::stoul(latest.substr(latest.rfind('-') + 1));
  const auto nth = [&](unsigned long n) {
    return kPath + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter + n);
  };

  FakeFileSystem fs;
  fs.SetFile(kPath, kOld);
  fs.SetMode(kPath, 0600);
  // The next names this process would pick are taken (a link planted there, say).
  for (unsigned long n = 1; n <= 3; ++n) fs.SetFile(nth(n), "planted");
  ASSERT_TRUE(AtomicWriteFile(fs, kPath, kNew));
  EXPECT_EQ(fs.Content(kPath), kNew);
  EXPECT_EQ(fs.Mode(kPath), 0600u);
  for (unsigned long n = 1; n <= 3; ++n) EXPECT_EQ(fs.Content(nth(n)), "planted");
}

// Boundary n of one write, for a power cut and for a killed process, with and without an
// old file: the target is always whole, and once the write said success the new content
// stays.
TEST(AtomicWrite, CutOrCrashAtEveryCallBoundaryLeavesOldOrNewContent) {
  struct Case {
    const char* name;
    bool crash;
    // Empty when there is no file before the write; "no file" then counts as the old state.
    std::optional<std::string> before;
  };
  const Case cases[] = {{"power cut over an old file", false, kOld},
                        {"power cut on first save", false, std::nullopt},
                        {"crash over an old file", true, kOld},
                        {"crash on first save", true, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stays -1 until a run gets through without being stopped, which also ends the loop.
    int callsOfOneWrite = -1;
    // n is the number of calls let through before the stop. A write takes six, so n = 0 to 5 stop
    // it midway, n = 6 stops right after its last call, and n = 7 is never reached. The limit of
    // 50 ends the loop for a writer that never finishes.
    for (int n = 0; n < 50 && callsOfOneWrite < 0; ++n) {
      SCOPED_TRACE("boundary " + std::to_string(n));
      FakeFileSystem fs;
      fs.CreateDirectories("/data");
      if (c.before) fs.SetFile(kPath, *c.before);
      // The setup above may have made calls of its own, which must not count towards the write.
      const int callsBefore = fs.CallCount();
      c.crash ? fs.CrashAfterCalls(n) : fs.CutAfterCalls(n);

      const FsResult result = AtomicWriteFile(fs, kPath, kNew);

      // Read before Restart, which brings the fake up again.
      const bool stopped = fs.IsDown();
      fs.Restart();
      if (!stopped) {
        callsOfOneWrite = fs.CallCount() - callsBefore;
        ASSERT_TRUE(result.ok) << result.message;
        // The run that was not stopped gets its power cut here, after success was reported, to
        // show that the content was already durable.
        fs.PowerCut();
      }
      const auto after = fs.Content(kPath);
      EXPECT_TRUE(after == c.before || after == kNew) << (after ? *after : "(no file)");
      // Matters most where the stop falls right after the last call: the write has said success,
      // so the old content is no longer acceptable.
      if (result.ok) {
        EXPECT_EQ(after, kNew);
      }
      // A killed process leaves behind whatever its calls did, so its temporary file may remain. A
      // power cut also drops names whose folder was not synced, and the temporary's name is one of
      // them.
      if (!c.crash) {
        EXPECT_LE(fs.Files().size(), 1u);
      }
    }
    // This also catches a writer that never got through, as the count would still be -1.
    EXPECT_EQ(callsOfOneWrite, 6);  // open, write, sync, close, rename, folder sync
  }
}

// Each of these skips one step of a safe write and returns success; the model must make
// them lose the new content, or it would prove nothing about the real writer.
FsResult WriteTemporary(IFileSystem& fs, const std::string& temporary, const std::string& bytes, bool sync) {
  IFileSystem::Handle handle = -1;
  FsResult result = fs.OpenForWrite(temporary, handle);
  if (result) result = fs.Write(handle, bytes.data(), bytes.size());
  if (result && sync) result = fs.Sync(handle);
  if (result) result = fs.Close(handle);
  return result;
}

// The folder sync makes the new name durable while the bytes behind it are not, so a power cut
// leaves the target without its new content.
FsResult RenameWithoutFileSync(IFileSystem& fs, const std::string& path, const std::string& bytes) {
  FsResult result = WriteTemporary(fs, path + ".tmp", bytes, false);
  if (result) result = fs.Rename(path + ".tmp", path);
  if (result) result = fs.SyncDirectory(ParentFolder(path));
  return result;
}

// The bytes are durable but the rename is not, so after a power cut the target's name leads to the
// old content again.
FsResult RenameWithoutFolderSync(IFileSystem& fs, const std::string& path, const std::string& bytes) {
  FsResult result = WriteTemporary(fs, path + ".tmp", bytes, true);
  if (result) result = fs.Rename(path + ".tmp", path);
  return result;
}

TEST(PowerCutModel, WritersThatSkipASyncLoseTheNewContent) {
  struct Case {
    const char* name;
    FsResult (*write)(IFileSystem&, const std::string&, const std::string&);
  };
  for (const Case& c :
       {Case{"no file sync", RenameWithoutFileSync}, Case{"no folder sync", RenameWithoutFolderSync}}) {
    SCOPED_TRACE(c.name);
    FakeFileSystem fs;
    fs.SetFile(kPath, kOld);
    ASSERT_TRUE(c.write(fs, kPath, kNew));
    // Before the cut both writers look correct; only the cut tells them from a safe one.
    ASSERT_EQ(fs.Content(kPath), kNew);

    fs.PowerCut();

    // Only the loss of the new content is checked, because the two writers end up with different
    // remains.
    EXPECT_NE(fs.Content(kPath), kNew);
  }
}

TEST(PowerCutModel, WriterKilledWhileOverwritingInPlaceLeavesATruncatedFile) {
  FakeFileSystem fs;
  fs.SetFile(kPath, kOld);
  // The one call let through is the open, which empties the file. The write is refused, and a
  // crash, unlike a power cut, keeps the emptied file.
  fs.CrashAfterCalls(1);
  IFileSystem::Handle handle = -1;
  fs.OpenForWrite(kPath, handle);
  EXPECT_FALSE(fs.Write(handle, kNew.data(), kNew.size()));
  fs.Restart();
  EXPECT_EQ(fs.Content(kPath), "");
}

TEST(KeepAside, CopiesTheFileBesideItAndLeavesTheOriginal) {
  FakeFileSystem fs;
  fs.SetFile(kPath, kOld);

  const std::string aside = KeepAside(fs, kPath);

  const std::string prefix = kPath + ".corrupt-";
  ASSERT_EQ(aside.rfind(prefix, 0), 0u) << aside;
  const std::string stamp = aside.substr(prefix.size());
  // Eight digits, a dash at index 8 and six more digits make 15 characters.
  EXPECT_EQ(stamp.size(), 15u) << stamp;
  for (size_t i = 0; i < stamp.size(); ++i)
    EXPECT_TRUE(i == 8 ? stamp[i] == '-' : std::isdigit(stamp[i])) << stamp;
  EXPECT_EQ(fs.Content(aside), kOld);
  EXPECT_EQ(fs.Content(kPath), kOld);
  // The copy must be durable once its path is returned, both its bytes and its name.
  fs.PowerCut();
  EXPECT_EQ(fs.Content(aside), kOld);
}

TEST(KeepAside, ACopyOfTheSameSecondGetsANumberedName) {
  FakeFileSystem fs;
  fs.SetFile(kPath, kOld);
  // A fixed time gives all three calls the same stamp, which the real clock could not promise.
  const std::time_t now = 1'800'000'000;

  const std::string first = KeepAside(fs, kPath, now);
  const std::string second = KeepAside(fs, kPath, now);
  const std::string third = KeepAside(fs, kPath, now);

  EXPECT_EQ(second, first + "-1");
  EXPECT_EQ(third, first + "-2");
  EXPECT_EQ(fs.Content(third), kOld);
}

// A file that reads but cannot be copied (no room) is renamed aside, which keeps its bytes;
// one that cannot be read says nothing about its content and stays exactly where it is.
TEST(KeepAside, AFileThatReadsButCannotBeCopiedIsMovedAndAnUnreadableOneStays) {
  struct Case {
    Op failing;
    int error;
    bool movedAside;
  };
  // In the fake, Op::Open covers opening for writing, so the original can still be read while the
  // copy fails. The rename then works because it needs neither a new file nor more room.
  for (const Case& c : {Case{Op::Open, ENOSPC, true}, Case{Op::Write, ENOSPC, true}, Case{Op::Read, EIO, false},
                        Case{Op::Read, EMFILE, false}, Case{Op::Read, EACCES, false}}) {
    SCOPED_TRACE(std::string(FakeFileSystem::OpName(c.failing)) + " " + std::strerror(c.error));
    FakeFileSystem fs;
    fs.SetFile(kPath, kOld);
    fs.FailAll(c.failing, c.error);

    const std::string aside = KeepAside(fs, kPath);

    fs.PowerCut();
    if (c.movedAside) {
      ASSERT_FALSE(aside.empty());
      // The file was moved and not copied, so only the new name is left, and that holds after the
      // power cut.
      EXPECT_EQ(fs.Files(), Files{aside});
      EXPECT_EQ(fs.Content(aside), kOld);
    } else {
      EXPECT_EQ(aside, "");
      EXPECT_EQ(fs.Files(), Files{kPath});
      EXPECT_EQ(fs.Content(kPath), kOld);
    }
  }
}

TEST(KeepAside, MissingFileOrNoWayToKeepItGivesAnEmptyPath) {
  FakeFileSystem fs;
  EXPECT_EQ(KeepAside(fs, kPath), "");

  fs.SetFile(kPath, kOld);
  // Both ways out are blocked: the copy needs an open and the move needs a rename.
  fs.FailAll(Op::Open, EROFS);
  fs.FailAll(Op::Rename, EROFS);
  EXPECT_EQ(KeepAside(fs, kPath), "");
  EXPECT_EQ(fs.Files(), Files{kPath});
}

}  // namespace
}  // namespace sh

namespace sh {
namespace {

TEST(AtomicWrite, TemporaryFilesOfDeadWritersAreSweptAndLiveOnesKept) {
  FakeFileSystem fs;
  fs.CreateDirectories("/data");
  fs.SetFile("/data/LocalFileName", "{}");
  // A pid far beyond any running process, and this process itself.
  const std::string dead = "/data/LocalFileName.tmp-2147483600-3";
  // A process that is still running may be in the middle of this write, so its temporary file must
  // stay.
  const std::string live = "/data/preferences.json.tmp-" + std::to_string(::getpid()) + "-1";
  fs.SetFile(dead, "{\"half");
  fs.SetFile(live, "{}");
  // Near misses of the pattern: no process id, no counter after it, an id that is not a number,
  // and no file name in front.
  for (const char* name : {"/data/notes.tmp-", "/data/x.tmp-12-", "/data/x.tmp-ab-1", "/data/.tmp-5-1"})
    fs.SetFile(name, "keep: not one of ours");

  EXPECT_EQ(RemoveStaleTemporaryFiles(fs, "/data"), 1);
  EXPECT_FALSE(fs.Content(dead));
  EXPECT_TRUE(fs.Content(live));
  EXPECT_EQ(fs.Content("/data/LocalFileName"), "{}");
  EXPECT_TRUE(fs.Content("/data/x.tmp-ab-1"));
  EXPECT_TRUE(fs.Content("/data/.tmp-5-1"));
}

}  // namespace
}  // namespace sh

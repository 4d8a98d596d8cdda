// The rules of the fake's model that the reliability tests build on.
#include <gtest/gtest.h>

#include "platform/storage/FakeFileSystem.h"

namespace sh {
namespace {

using Op = FakeFileSystem::Op;
using Files = std::vector<std::string>;

// Writes straight to the given path and never syncs the folder, so even with sync on, a new file's
// name is not durable yet.
FsResult WriteFile(FakeFileSystem& fs, const std::string& path, const std::string& bytes, bool sync) {
  IFileSystem::Handle handle = -1;
  FsResult result = fs.OpenForWrite(path, handle);
  if (result) result = fs.Write(handle, bytes.data(), bytes.size());
  if (result && sync) result = fs.Sync(handle);
  if (result) result = fs.Close(handle);
  return result;
}

TEST(FakeFileSystem, OnlySyncedBytesUnderSyncedNamesSurviveAPowerCut) {
  FakeFileSystem fs;
  fs.CreateDirectories("/d");
  // SetFile puts down a file that is durable at once, both bytes and name.
  fs.SetFile("/d/kept", "old");
  ASSERT_TRUE(WriteFile(fs, "/d/kept", "overwritten, not synced", false));
  ASSERT_TRUE(WriteFile(fs, "/d/synced", "a", true));
  ASSERT_TRUE(WriteFile(fs, "/d/removed", "b", true));
  // Makes the names under /d durable, but not the bytes of "kept", which were never synced.
  ASSERT_TRUE(fs.SyncDirectory("/d"));
  // The removal comes after the folder sync, so the power cut brings the file back.
  ASSERT_TRUE(fs.Remove("/d/removed"));
  // Here the bytes are synced but the name is not, so the whole file is lost.
  ASSERT_TRUE(WriteFile(fs, "/d/new", "c", true));
  EXPECT_EQ(fs.DurableContent("/d/new"), std::nullopt);

  fs.PowerCut();

  EXPECT_EQ(fs.Files(), (Files{"/d/kept", "/d/removed", "/d/synced"}));
  EXPECT_EQ(fs.Content("/d/kept"), "old");
  EXPECT_EQ(fs.Content("/d/removed"), "b");
}

TEST(FakeFileSystem, AFolderSyncMakesOnlyItsOwnEntriesDurable) {
  FakeFileSystem fs;
  fs.CreateDirectories("/a/b");
  ASSERT_TRUE(WriteFile(fs, "/a/x", "1", true));
  ASSERT_TRUE(WriteFile(fs, "/a/b/y", "2", true));
  ASSERT_TRUE(fs.SyncDirectory("/a/b"));

  fs.PowerCut();

  // The sync of /a/b does not reach up to /a, so x is lost. The folder b survives without a sync
  // of its parent.
  EXPECT_EQ(fs.Files(), Files{"/a/b/y"});
  EXPECT_EQ(fs.List("/a"), Files{"b"});
}

TEST(FakeFileSystem, InjectedFailuresHitTheChosenCallsOnly) {
  FakeFileSystem fs;
  fs.CreateDirectories("/d");
  fs.FailNth(Op::Write, 2, EIO);
  IFileSystem::Handle handle = -1;
  ASSERT_TRUE(fs.OpenForWrite("/d/f", handle));

  EXPECT_TRUE(fs.Write(handle, "abcd", 4));
  const FsResult failed = fs.Write(handle, "efgh", 4);
  EXPECT_TRUE(fs.Write(handle, "ijkl", 4));

  EXPECT_EQ(failed.error, EIO);
  EXPECT_EQ(failed.message, "write /d/f: Input/output error");
  EXPECT_EQ(fs.Content("/d/f"), "abcdefijkl");  // the failed write got half its bytes in

  fs.FailAll(Op::Close, EROFS);
  // A close that reports an error still releases the handle.
  EXPECT_EQ(fs.Close(handle).error, EROFS);
  EXPECT_EQ(fs.OpenHandles(), 0);
  // FailAll stays in force across files and calls until ClearFailures.
  fs.FailAll(Op::Sync, ENOSPC);
  EXPECT_FALSE(WriteFile(fs, "/d/g", "x", true));
  EXPECT_FALSE(WriteFile(fs, "/d/h", "x", true));
  fs.ClearFailures();
  EXPECT_TRUE(WriteFile(fs, "/d/i", "x", true));
}

TEST(FakeFileSystem, ADownedFakeRefusesEveryCallUntilRestart) {
  FakeFileSystem fs;
  fs.SetFile("/d/f", "durable");
  IFileSystem::Handle handle = -1;
  ASSERT_TRUE(fs.OpenForWrite("/d/f", handle));
  // The one call still let through is the write below; the open was made before the count began.
  fs.CutAfterCalls(1);
  ASSERT_TRUE(fs.Write(handle, "x", 1));
  ASSERT_TRUE(fs.IsDown());

  EXPECT_EQ(fs.Close(handle).error, EIO);
  // While down, the fake does not admit even to a file that is durable.
  EXPECT_FALSE(fs.Exists("/d/f"));
  std::string error;
  EXPECT_EQ(fs.ReadFile("/d/f", error), std::nullopt);

  fs.Restart();
  // The truncation by the open and the "x" were never synced, so the durable content is back.
  EXPECT_EQ(fs.ReadFile("/d/f", error), "durable");
  // Handles from before the cut are dead after the restart.
  EXPECT_EQ(fs.Write(handle, "x", 1).error, EBADF);
  EXPECT_EQ(fs.OpenHandles(), 0);
}

TEST(FakeFileSystem, BehavesLikeAFileSystemWhereNothingFails) {
  FakeFileSystem fs;
  EXPECT_EQ(WriteFile(fs, "/missing/f", "x", true).error, ENOENT);
  ASSERT_TRUE(fs.CreateDirectories("/d/e/"));
  ASSERT_TRUE(WriteFile(fs, "/d/f", "0123456789", true));
  ASSERT_TRUE(fs.Rename("/d/f", "/d/e/g"));
  // g is a file, so no folder can be made below it.
  EXPECT_EQ(fs.CreateDirectories("/d/e/g/h").error, ENOTDIR);
  EXPECT_EQ(fs.Remove("/d/f").error, ENOENT);
  EXPECT_EQ(fs.List("/d"), Files{"e"});
  EXPECT_EQ(fs.List("/d/e"), Files{"g"});
  EXPECT_TRUE(fs.Exists("/d/e"));
  ASSERT_TRUE(WriteFile(fs, "relative", "r", true));
  EXPECT_EQ(fs.List("."), Files{"relative"});
  // A relative path belongs to the working folder and does not show up under the root.
  EXPECT_EQ(fs.List("/"), Files{"d"});

  std::string error;
  // The file has 10 bytes: a cap of 9 refuses it and a cap of 10 lets it through.
  EXPECT_EQ(fs.ReadFile("/d/e/g", error, 9), std::nullopt);
  EXPECT_NE(error.find("/d/e/g"), std::string::npos);
  EXPECT_EQ(fs.ReadFile("/d/e/g", error, 10), "0123456789");
}

}  // namespace
}  // namespace sh

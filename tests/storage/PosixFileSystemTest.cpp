// The real file system: what it does, and that every failure names the call, the path
// and the system's error text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/storage/FileSystem.h"
#include "storage/TempFolder.h"

namespace sh {
namespace {

using testing::HasSubstr;
using Files = std::vector<std::string>;

TEST(PosixFileSystem, CreatesWritesListsReadsAndRemoves) {
  test::TempFolder temp;
  IFileSystem& fs = RealFileSystem();
  const std::string dir = temp / "a/b/c";
  ASSERT_TRUE(fs.CreateDirectories(dir));
  // Creating folders that already exist counts as success.
  ASSERT_TRUE(fs.CreateDirectories(dir));
  const std::string big(3u << 20, 'x');

  ASSERT_TRUE(AtomicWriteFile(fs, dir + "/big", big));
  ASSERT_TRUE(AtomicWriteFile(fs, dir + "/small", "hello"));
  ASSERT_TRUE(AtomicWriteFile(fs, dir + "/small", "hello again"));

  std::string error;
  EXPECT_EQ(fs.ReadFile(dir + "/big", error), big);
  EXPECT_EQ(fs.ReadFile(dir + "/small", error), "hello again");
  // The list is exact, so it also shows that the three atomic writes left no temporary files
  // behind.
  EXPECT_EQ(fs.List(dir), (Files{"big", "small"}));
  EXPECT_EQ(fs.List(temp / "a"), Files{"b"});
  ASSERT_TRUE(fs.Remove(dir + "/big"));
  EXPECT_FALSE(fs.Exists(dir + "/big"));
  EXPECT_TRUE(fs.Exists(dir));
  // A missing folder lists as empty and is not reported as an error.
  EXPECT_TRUE(fs.List(temp / "missing").empty());
}

TEST(PosixFileSystem, ReadingAFileAboveTheCapFailsInsteadOfAllocating) {
  test::TempFolder temp;
  IFileSystem& fs = RealFileSystem();
  ASSERT_TRUE(AtomicWriteFile(fs, temp / "f", std::string(1000, 'z')));
  std::string error;

  // The cap is the largest size still allowed: 1000 bytes fail at 999 and pass at 1000.
  EXPECT_EQ(fs.ReadFile(temp / "f", error, 999), std::nullopt);
  EXPECT_THAT(error, HasSubstr(temp / "f"));
  EXPECT_EQ(fs.ReadFile(temp / "f", error, 1000), std::string(1000, 'z'));
  EXPECT_EQ(fs.ReadFile(temp.Path(), error), std::nullopt);
  EXPECT_THAT(error, HasSubstr("a folder, not a regular file"));
}

TEST(PosixFileSystem, FailuresNameTheCallThePathAndTheReason) {
  test::TempFolder temp;
  IFileSystem& fs = RealFileSystem();
  // The stream is a temporary, so the file is flushed and closed by the end of this statement.
  std::ofstream(temp / "file") << "x";
  const std::string missing = temp / "missing/f";
  IFileSystem::Handle handle = -1;
  struct Case {
    const char* call;
    std::string path;
    int error;
    // The calls run while the table is built. Each result carries its own error number and text,
    // so later calls cannot disturb it.
    FsResult result;
  };
  // Syncing a folder means opening it first, so a missing one is reported as a failed "open".
  // "file/sub" gives ENOTDIR because "file" is a regular file.
  const Case cases[] = {
      {"open", missing, ENOENT, fs.OpenForWrite(missing, handle)},
      {"rename", missing, ENOENT, fs.Rename(missing, temp / "g")},
      {"unlink", missing, ENOENT, fs.Remove(missing)},
      {"open", temp / "missing", ENOENT, fs.SyncDirectory(temp / "missing")},
      {"mkdir", temp / "file/sub", ENOTDIR, fs.CreateDirectories(temp / "file/sub")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_FALSE(c.result.ok);
    EXPECT_EQ(c.result.error, c.error);
    EXPECT_THAT(c.result.message, HasSubstr(c.call));
    EXPECT_THAT(c.result.message, HasSubstr(c.path));
    EXPECT_THAT(c.result.message, HasSubstr(std::strerror(c.error)));
  }
  std::string error;
  EXPECT_EQ(fs.ReadFile(missing, error), std::nullopt);
  // The full text is compared here: the call, the path and the system's reason, in that order.
  EXPECT_EQ(error, "open " + missing + ": " + std::strerror(ENOENT));
}

// A FIFO, a device or a link to one in the data folder is turned away at once, unread: an
// ordinary open of a FIFO would wait for a writer for ever, and a device would read for ever.
TEST(PosixFileSystem, OnlyRegularFilesAreReadAndTheRestIsTurnedAwayAtOnce) {
  test::TempFolder temp;
  ASSERT_EQ(::mkfifo((temp / "fifo").c_str(), 0644), 0);
  // Links are followed to what they name, so a link to a FIFO or device must be turned away like
  // its target, while one to a regular file is read.
  std::filesystem::create_symlink(temp / "fifo", temp / "link-to-fifo");
  std::filesystem::create_symlink("/dev/urandom", temp / "link-to-random");
  std::filesystem::create_symlink("/dev/zero", temp / "link-to-zero");
  std::filesystem::create_directory(temp / "folder");
  std::ofstream(temp / "regular") << "whole";
  std::filesystem::create_symlink(temp / "regular", temp / "link-to-regular");
  struct Case {
    const char* name;
    ReadError error;
    const char* says;
  };
  const Case cases[] = {
      {"fifo", ReadError::NotRegular, "a FIFO"},
      {"link-to-fifo", ReadError::NotRegular, "a FIFO"},
      {"link-to-random", ReadError::NotRegular, "a character device"},
      {"link-to-zero", ReadError::NotRegular, "a character device"},
      {"folder", ReadError::NotRegular, "a folder"},
      {"missing", ReadError::Missing, "No such file"},
      {"regular", ReadError::None, ""},
      {"link-to-regular", ReadError::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In a child with an alarm, so a read that blocks fails the test instead of hanging it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports by its exit code alone and leaves through _exit, so it runs neither the
    // rest of the test nor the exit handlers it shares with the parent. Its own expectations would
    // be lost, as they would be recorded only in its copy of the memory.
    if (child == 0) {
      ::alarm(5);
      const FileRead read = RealFileSystem().Read(temp / c.name, 1u << 20);
      const bool as = read.error == c.error && read.message.find(c.says) != std::string::npos &&
                      (c.error != ReadError::None || read.content == "whole");
      ::_exit(as ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // If the alarm goes off, its signal ends the child, WIFEXITED is false and the case fails.
    // Exit code 0 means that the error, the message and, for a regular file, the content all
    // matched.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  // Keeping such a file aside neither reads nor moves it.
  EXPECT_EQ(KeepAside(RealFileSystem(), temp / "fifo"), "");
  // Looks at the type of the entry without opening it, so the check itself cannot block.
  EXPECT_TRUE(std::filesystem::is_fifo(temp / "fifo"));
}

TEST(PosixFileSystem, AFullDiskIsReportedByTheWrite) {
  IFileSystem& fs = RealFileSystem();
  IFileSystem::Handle handle = -1;
  // On Linux this device opens normally but refuses each write with ENOSPC, which gives a full
  // disk without filling one. Systems without it skip the test.
  if (!fs.OpenForWrite("/dev/full", handle)) GTEST_SKIP() << "no /dev/full here";
  const std::string bytes(100, 'x');

  const FsResult written = fs.Write(handle, bytes.data(), bytes.size());
  // Closed before the checks, with its own result ignored: the error under test is the one already
  // held from the write.
  fs.Close(handle);

  EXPECT_EQ(written.error, ENOSPC);
  EXPECT_EQ(written.message, std::string("write /dev/full: ") + std::strerror(ENOSPC));
}

// A failed open says "no such file" only when nothing is at the path: a dangling link (to a
// drive that is not mounted, say) is there, and its save must not be taken for a first launch.
TEST(PosixFileSystem, AFailedOpenOfSomethingThatIsThereIsAReadFaultNeverAMissingFile) {
  test::TempFolder temp;
  IFileSystem& fs = RealFileSystem();
  ASSERT_EQ(::symlink((temp / "unmounted/LocalFileName").c_str(), (temp / "LocalFileName").c_str()), 0);
  EXPECT_EQ(fs.Read(temp / "LocalFileName", 1024).error, ReadError::Io);
  EXPECT_EQ(fs.Read(temp / "missing", 1024).error, ReadError::Missing);
  EXPECT_EQ(fs.Read(temp / "missing/below", 1024).error, ReadError::Missing);
}

// Finding: a link planted at a temporary file's name was written through, to a file outside
// the data folder, and a save file of mode 0600 became 0644.
TEST(PosixFileSystem, AReplacementNeverWritesThroughALinkAndKeepsTheFilesMode) {
  test::TempFolder temp;
  IFileSystem& fs = RealFileSystem();
  const std::string path = temp / "LocalFileName";
  ASSERT_TRUE(AtomicWriteFile(fs, path, "old"));
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  std::ofstream(temp / "outside") << "not ours";
  IFileSystem::Handle handle = -1;
  const FsResult planted = fs.CreateExclusive(temp / "link", path, handle);
  ASSERT_TRUE(planted);
  fs.Close(handle);
  ASSERT_EQ(::unlink((temp / "link").c_str()), 0);
  ASSERT_EQ(::symlink((temp / "outside").c_str(), (temp / "link").c_str()), 0);
  EXPECT_EQ(fs.CreateExclusive(temp / "link", path, handle).error, EEXIST);

  ASSERT_TRUE(AtomicWriteFile(fs, path, "new"));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::string error;
  EXPECT_EQ(fs.ReadFile(temp / "outside", error), "not ours");
}

TEST(PosixFileSystem, ALockIsHeldUntilItsHandleIsClosed) {
  test::TempFolder temp;
  IFileSystem& fs = RealFileSystem();
  IFileSystem::Handle first = -1, second = -1;
  ASSERT_TRUE(fs.TryLock(temp / "lock", first));
  EXPECT_EQ(fs.TryLock(temp / "lock", second).error, EWOULDBLOCK);
  ASSERT_TRUE(fs.Close(first));
  ASSERT_TRUE(fs.TryLock(temp / "lock", second));
  fs.Close(second);
}

}  // namespace
}  // namespace sh

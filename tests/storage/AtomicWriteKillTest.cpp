// A child process rewrites one file with AtomicWriteFile as fast as it can and is killed
// at random moments; the file must always hold one whole version.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <new>
#include <random>

#include "platform/storage/FileSystem.h"
#include "storage/TempFolder.h"

namespace sh {
namespace {

// Two versions of a save that differ all along their length, so any mix or cut of them
// is told apart from both.
std::string Version(char seed, size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (seed + i * 31 + i / 97) % 26);
  return bytes;
}

[[noreturn]] void RewriteForever(const std::string& path, const std::string (&versions)[2],
                                 std::atomic<long>& written) {
  for (long i = 1;; ++i) {
    if (!AtomicWriteFile(RealFileSystem(), path, versions[i % 2])) _exit(3);
    written.fetch_add(1);
  }
}

// Waits without sleeping until the child has finished `writes` writes, then a little more
// so the kill lands anywhere inside the next one. False if the child died by itself.
bool WaitForChild(pid_t child, const std::atomic<long>& written, long writes,
                  std::chrono::microseconds extra) {
  int status = 0;
  while (written.load() < writes) {
    if (::waitpid(child, &status, WNOHANG) == child) return false;
  }
  const auto until = std::chrono::steady_clock::now() + extra;
  while (std::chrono::steady_clock::now() < until) {
  }
  return true;
}

TEST(AtomicWriteKill, AKilledWriterNeverLeavesAPartialFile) {
  test::TempFolder temp;
  const std::string name = "LocalFileName";
  const std::string path = temp / name;
  const std::string versions[2] = {Version(0, 200'000), Version(7, 150'000)};
  ASSERT_TRUE(AtomicWriteFile(RealFileSystem(), path, versions[0]));
  void* const shared =
      ::mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* const written = new (shared) std::atomic<long>(0);
  std::mt19937 rng(20261223);
  int killsThatLeftATemporary = 0;

  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    written->store(0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) RewriteForever(path, versions, *written);
    const long writes = static_cast<long>(rng() % 3);
    const bool running = WaitForChild(child, *written, writes, std::chrono::microseconds(rng() % 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(running && WIFSIGNALED(status)) << "the writer failed on its own";

    std::string error;
    const auto content = RealFileSystem().ReadFile(path, error);
    ASSERT_TRUE(content == versions[0] || content == versions[1])
        << (content ? std::to_string(content->size()) + " bytes of neither version" : error);
    // A kill may strand the temporary file of the write it interrupted, nothing else.
    const std::string strandedPrefix = name + ".tmp-" + std::to_string(child) + "-";
    int stranded = 0;
    for (const auto& entry : RealFileSystem().List(temp.Path())) {
      if (entry == name) continue;
      EXPECT_EQ(entry.rfind(strandedPrefix, 0), 0u) << entry;
      RealFileSystem().Remove(temp / entry);
      ++stranded;
    }
    EXPECT_LE(stranded, 1);
    killsThatLeftATemporary += stranded;
  }
  ::munmap(shared, sizeof(std::atomic<long>));
  RecordProperty("killsThatLeftATemporary", killsThatLeftATemporary);
}

}  // namespace
}  // namespace sh

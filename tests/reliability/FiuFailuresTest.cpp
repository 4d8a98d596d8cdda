// The real game under libfiu's POSIX preload (Debian's fiu-utils), which fails the C library's
// write, fsync, close and rename at random with the errors those calls can return. The game
// must play on, and the save file afterwards must be a whole record from the run.
//
// Not in the sanitizer build: the preload library would come before the AddressSanitizer
// runtime in the process, which that runtime refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "persistence/GameValues.h"
#include "platform/storage/DeferredSync.h"
#include "platform/storage/FileSystem.h"
#include "storage/TempFolder.h"
#include "support/LaunchedGame.h"

extern char** environ;

namespace sh {
namespace {

using test::kSanitized;

constexpr double kStartCoins = 1000.0;

const char* FiuRun() {
  for (const char* path : {"/usr/bin/fiu-run", "/usr/local/bin/fiu-run"})
    if (std::filesystem::exists(path)) return path;
  return nullptr;
}

// Runs the game for `seconds` of game time under fiu-run with `points` enabled; returns its
// exit status.
int RunUnderFiu(const std::string& dataDir, const std::vector<std::string>& points, double probability = 0.3,
                const char* seconds = "60", const std::vector<std::string>& more = {}) {
  std::vector<std::string> args = {FiuRun(), "-x", "-f", ""};
  for (const std::string& point : points) {
    args.push_back("-c");
    args.push_back("enable_random name=" + point + ",probability=" + std::to_string(probability));
  }
  for (const char* a : {SPOOLHAVEN_BINARY, "--headless", "--seconds", seconds, "--data-dir"})
    args.push_back(a);
  args.push_back(dataDir);
  args.insert(args.end(), more.begin(), more.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(FiuFailures, UnderRandomlyFailingCallsTheGamePlaysOnAndKeepsAWholeRecordFromTheRun) {
  if (kSanitized) GTEST_SKIP() << "libfiu's preload cannot run before the sanitizer runtime";
  if (!FiuRun()) GTEST_SKIP() << "fiu-run is not installed (scripts/setup installs fiu-utils)";
  const std::vector<std::vector<std::string>> runs = {
      {"posix/io/rw/write"},
      {"posix/io/sync/fsync"},
      {"posix/io/oc/close"},
      {"posix/io/dir/rename"},
      {"posix/io/rw/write", "posix/io/sync/fsync", "posix/io/oc/close", "posix/io/dir/rename"},
  };
  for (const auto& points : runs) {
    SCOPED_TRACE(points.size() == 1 ? points[0] : "all four");
    test::TempFolder folder;
    std::ofstream(folder / "LocalFileName") << test::FastWorkshopRecord(kStartCoins);

    const int status = RunUnderFiu(folder.Path(), points);

    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // The record the next launch reads: with fsyncs failing, the last saves may still stand in
    // a newer copy beside the file rather than in the file itself.
    const FileRead newest = ReadNewest(RealFileSystem(), folder / "LocalFileName", 1u << 20);
    ASSERT_TRUE(newest.content) << newest.message;
    const std::string& content = *newest.content;
    const auto record = nlohmann::ordered_json::parse(content, nullptr, false);
    ASSERT_TRUE(record.is_object()) << content;
    std::vector<std::string> problems;
    const GameValues values = GameValues::FromJson(record, problems);
    EXPECT_TRUE(problems.empty()) << content;
    // Dozens of sales each tried to save; some got through.
    EXPECT_GT(values.currentCoins, kStartCoins);
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

// A workshop closed for a new one while writes, syncs, closes and renames fail at random: the
// rebuild is made or refused, and the next launch (without the failures) finds the old workshop
// with its money or the new one with its blueprints, never both and never neither.
TEST(FiuFailures, ARebuildUnderFailingCallsLeavesTheOldWorkshopOrTheNewOne) {
  if (kSanitized) GTEST_SKIP() << "libfiu's preload cannot run before the sanitizer runtime";
  if (!FiuRun()) GTEST_SKIP() << "fiu-run is not installed (scripts/setup installs fiu-utils)";
  constexpr double kRich = 1e8;
  int made = 0, refused = 0;
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    test::TempFolder folder;
    std::ofstream(folder / "LocalFileName") << test::FastWorkshopRecord(kRich);
    const std::string script = folder / "rebuild.txt";
    std::ofstream(script)
        << "wait 0.2\ntap Canvas/Windows/DailyReward/Panel/Close\n"
           "tap Canvas/BottomBar/WorkshopButton\ntap Canvas/Windows/Workshop/Panel/Body/Rebuild\n"
           "tap Canvas/Windows/CloseWorkshop/Panel/Body/Buttons/Confirm\nwait 5\n";
    const int status =
        RunUnderFiu(folder.Path(),
                    {"posix/io/rw/write", "posix/io/sync/fsync", "posix/io/oc/close", "posix/io/dir/rename"},
                    0.2, "10", {"--script", script});
    // A change it could not finish stops the game with a message (1); else it ran to its end.
    ASSERT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1))
        << "status " << status;
    const std::string state = folder / "state.json";
    const std::string command = std::string(SPOOLHAVEN_BINARY) + " --headless --seconds 0 --data-dir " +
                                folder.Path() + " --state-out " + state + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(state, std::ios::binary);
    const auto json = nlohmann::json::parse(in);
    const int workshop = json["workshop"]["workshop"].get<int>();
    const double money = json["money"].get<double>();
    const bool old = workshop == 1 && json["workshop"]["blueprints"] == 0 && money >= kRich;
    const bool fresh = workshop == 2 && json["workshop"]["blueprints"].get<int>() >= 3 && money < kRich;
    EXPECT_TRUE(old || fresh) << "workshop " << workshop << ", money " << money;
    made += fresh;
    refused += old;
  }
  std::printf("rebuilds under failing calls: %d made, %d refused\n", made, refused);
}

// Reads failing at launch: open() and read() fail at random for every file the game reads
// (its own data, the save file, the preferences). Whatever happens to the start, the player's
// record is never lost, moved or replaced by a new game's: the game either reads it (and
// saves on from it), or plays with saving held back, or stops with a message because its own
// data could not be read.
TEST(FiuFailures, ReadsFailingAtLaunchNeverCostTheRecord) {
  if (kSanitized) GTEST_SKIP() << "libfiu's preload cannot run before the sanitizer runtime";
  if (!FiuRun()) GTEST_SKIP() << "fiu-run is not installed (scripts/setup installs fiu-utils)";
  constexpr int kRunsPerRate = 6;
  for (const double probability : {0.05, 0.3}) {
    for (int run = 0; run < kRunsPerRate; ++run) {
      SCOPED_TRACE("probability " + std::to_string(probability) + ", run " + std::to_string(run));
      test::TempFolder folder;
      std::ofstream(folder / "LocalFileName") << test::FastWorkshopRecord(kStartCoins);

      const int status =
          RunUnderFiu(folder.Path(), {"posix/io/oc/open", "posix/io/rw/read"}, probability, "10");

      ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
      EXPECT_LE(WEXITSTATUS(status), 1) << "played, or stopped at the start with a message";
      std::ifstream in(folder / "LocalFileName", std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      const auto record = nlohmann::ordered_json::parse(content.str(), nullptr, false);
      ASSERT_TRUE(record.is_object()) << content.str();
      std::vector<std::string> problems;
      EXPECT_GE(GameValues::FromJson(record, problems).currentCoins, kStartCoins) << content.str();
      for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
}  // namespace sh

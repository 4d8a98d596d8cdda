// Two games on one data folder. Finding: with no lock the last writer won (the other's
// progress vanished at the next launch), and two started a few milliseconds apart each paid
// the golden prize into one record. Now the second says plainly that the game is already open
// and stops before it reads or writes anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "persistence/GameValues.h"
#include "platform/host/headless/HeadlessBackend.h"
#include "platform/storage/DeferredSync.h"
#include "platform/storage/FakeFileSystem.h"
#include "scene/GameSession.h"
#include "storage/TempFolder.h"
#include "support/LaunchedGame.h"

extern char** environ;

namespace sh {
namespace {

TEST(SecondInstance, ASecondSessionOnTheFolderIsRefusedAndTouchesNothing) {
  FakeFileSystem fs;
  fs.SetFile("/data/LocalFileName", test::FastWorkshopRecord(1000));
  SessionOptions options;
  options.dataDir = "/data";
  options.fileSystem = &fs;
  HeadlessBackend first, second;
  std::string error;
  auto running = GameSession::Create(options, first, error);
  ASSERT_TRUE(running) << error;
  running->Frame();
  const int callsBefore = fs.CallCount();

  EXPECT_FALSE(GameSession::Create(options, second, error));
  EXPECT_EQ(error.rfind(GameSession::kAlreadyOpen, 0), 0u) << error;
  std::vector<std::string> calls;
  for (int i = callsBefore; i < fs.CallCount(); ++i) calls.push_back(FakeFileSystem::OpName(fs.Calls()[i].op));
  EXPECT_EQ(calls, (std::vector<std::string>{"CreateDirs", "Open"})) << "the folder and its lock: nothing read or written";

  running->RunSeconds(30);
  running.reset();
  EXPECT_TRUE(GameSession::Create(options, second, error)) << "free once the first has ended: " << error;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

pid_t StartProgram(const std::vector<std::string>& arguments, const std::string& errorFile) {
  std::vector<std::string> args = arguments;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? child : -1;
}

// The real program: the first game plays on, the second stops at once with exit code 1 and a
// plain message, and the record afterwards is the first game's alone.
TEST(SecondInstance, TheRealGameSaysItIsAlreadyOpenAndTheFirstPlaysOn) {
  test::TempFolder data, out;
  std::ofstream(data / "LocalFileName") << test::FastWorkshopRecord(1000);
  const pid_t first = StartProgram({SPOOLHAVEN_BINARY, "--headless", "--seconds", "100000", "--data-dir", data.Path()},
                            out / "first.txt");
  ASSERT_GT(first, 0);
  // Until the first holds the lock: its lock file appears as it takes it.
  for (int i = 0; i < 500 && !std::filesystem::exists(data / GameSession::kLockFileName); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));

  const pid_t second = StartProgram({SPOOLHAVEN_BINARY, "--headless", "--seconds", "60", "--data-dir", data.Path(),
                              "--state-out", out / "second.json"},
                             out / "second.txt");
  int status = 0;
  ASSERT_EQ(::waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(ReadWhole(out / "second.txt").find(GameSession::kAlreadyOpen), std::string::npos)
      << ReadWhole(out / "second.txt");
  EXPECT_FALSE(std::filesystem::exists(out / "second.json")) << "it never played";

  // The first plays on and saves its sales.
  const auto coins = [&] {
    const FileRead record = ReadNewest(RealFileSystem(), data / "LocalFileName", 1u << 20);
    std::vector<std::string> problems;
    const auto json = nlohmann::ordered_json::parse(record.content.value_or(""), nullptr, false);
    return json.is_object() ? GameValues::FromJson(json, problems).currentCoins : 0.0;
  };
  for (int i = 0; i < 2000 && coins() <= 1000.0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  int firstStatus = 0;
  EXPECT_EQ(::waitpid(first, &firstStatus, WNOHANG), 0) << "the first plays on";
  ::kill(first, SIGKILL);
  ::waitpid(first, &firstStatus, 0);
  EXPECT_GT(coins(), 1000.0) << "the first game's progress";
}

}  // namespace
}  // namespace sh

// The real game started on a bad day for its device: calls that fail at launch (through an
// LD_PRELOAD shim of our own, tests/reliability/shim), FIFOs and devices in the data folder,
// bytes that are not UTF-8, another language. What the player had must survive, the start
// must not hang, and the state file must be written.
//
// SPOOLHAVEN_TEST_BINARY runs these against another build of the game.
//
// Not in the sanitizer build: the preload library would come before the AddressSanitizer
// runtime in the process, which that runtime refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "persistence/GameValues.h"
#include "persistence/SaveController.h"
#include "storage/TempFolder.h"
#include "support/LaunchedGame.h"

extern char** environ;

namespace sh {
namespace {

using test::kSanitized;

constexpr double kStartCoins = 966300.0;
std::string StartRecord(double coins = kStartCoins) { return test::FastWorkshopRecord(coins); }

std::string Binary() {
  const char* other = std::getenv("SPOOLHAVEN_TEST_BINARY");
  return other ? other : SPOOLHAVEN_BINARY;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

struct Outcome {
  int status = -1;
  bool timedOut = false;
  std::string errors;    // what the game wrote to stderr
  nlohmann::json state;  // the --state-out file; discarded when missing or unreadable
  bool Exited(int code) const { return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

struct Launch {
  std::string dataDir;
  double seconds = 30;
  std::vector<std::string> env;  // added to ours, KEY=VALUE
  double wallLimit = 60;         // seconds of real time before the game is killed
};

// Runs the headless game once and collects what it left.
Outcome RunGame(const Launch& launch) {
  test::TempFolder out;
  const std::string stateFile = out / "state.json";
  const std::string errorFile = out / "stderr.txt";
  std::vector<std::string> args = {
      Binary(),     "--headless",   "--seconds",   std::to_string(launch.seconds),
      "--data-dir", launch.dataDir, "--state-out", stateFile};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), launch.env.begin(), launch.env.end());
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = -1;
  Outcome outcome;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return outcome;
  // A game that hangs is the fault some of these look for: it is waited for in short naps
  // (the only real-time wait here) and killed at the limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(launch.wallLimit);
  while (::waitpid(child, &outcome.status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &outcome.status, 0);
      outcome.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  outcome.errors = ReadAll(errorFile);
  outcome.state = nlohmann::json::parse(ReadAll(stateFile), nullptr, false);
  return outcome;
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool Skip() { return kSanitized; }
#define SKIP_UNDER_SANITIZERS() \
  if (Skip()) GTEST_SKIP() << "an LD_PRELOAD library cannot run before the sanitizer runtime"

// Finding: one failed open() or read() of a healthy save file started a new game, the
// first sale replaced the record, and a failed open moved the file aside for good.
TEST(LaunchFaults, ASaveFileThatFailsToReadIsReadAgainOrLeftAloneAndNeverSavedOver) {
  SKIP_UNDER_SANITIZERS();
  struct Case {
    const char* fail;  // SPOOLHAVEN_FAIL
    bool loads;        // read within the game's tries
  };
  const Case cases[] = {
      {"open:LocalFileName:EIO:1", true},      {"read:LocalFileName:EIO:2", true},
      {"open:LocalFileName:EMFILE:3", true},   {"open:LocalFileName:ENFILE:1", true},
      {"read:LocalFileName:ENOMEM:1", true},   {"open:LocalFileName:EACCES:-1", false},
      {"open:LocalFileName:EMFILE:-1", false}, {"read:LocalFileName:EIO:-1", false},
      // Finding: ENOENT or ENOTDIR from the open of a file that is there started a new game.
      {"open:LocalFileName:ENOENT:1", true},  {"open:LocalFileName:ENOENT:-1", false},
      {"open:LocalFileName:ENOTDIR:-1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail);
    test::TempFolder data;
    const std::string record = StartRecord();
    std::ofstream(data / "LocalFileName") << record;

    const Outcome run = RunGame(
        {data.Path(), 30, {"LD_PRELOAD=" SPOOLHAVEN_FAIL_SHIM, std::string("SPOOLHAVEN_FAIL=") + c.fail}});

    ASSERT_TRUE(run.Exited(0)) << run.status << " " << run.errors;
    ASSERT_TRUE(run.state.is_object());
    for (const std::string& name : FilesIn(data.Path()))
      EXPECT_EQ(name.find("LocalFileName."), std::string::npos) << name << ": nothing moved or kept aside";
    const auto saved = nlohmann::ordered_json::parse(ReadAll(data / "LocalFileName"), nullptr, false);
    ASSERT_TRUE(saved.is_object());
    if (c.loads) {
      EXPECT_GE(run.state["money"].get<double>(), kStartCoins) << "the record was read";
      EXPECT_GT(saved["currentCoins"].get<double>(), kStartCoins) << "and saved on from there";
      EXPECT_TRUE(run.state["notice"].is_null());
    } else {
      EXPECT_LT(run.state["money"].get<double>(), kStartCoins) << "a new game for this session";
      EXPECT_EQ(ReadAll(data / "LocalFileName"), record) << "the record was not saved over";
      EXPECT_EQ(run.state["notice"], SaveController::kUnreadableNotice);
    }
  }
}

// Finding: a read error of game.json was reported as "not valid JSON".
TEST(LaunchFaults, AGameDataFileThatFailsToReadIsReportedAsARead) {
  SKIP_UNDER_SANITIZERS();
  struct Case {
    const char* fail;
    const char* says;
  };
  for (const Case& c : {Case{"read:game.json:EIO:-1", "Input/output error"},
                        Case{"open:game.json:EACCES:-1", "Permission denied"},
                        Case{"open:game.json:EMFILE:-1", "Too many open files"}}) {
    SCOPED_TRACE(c.fail);
    test::TempFolder data;
    const Outcome run = RunGame(
        {data.Path(), 1, {"LD_PRELOAD=" SPOOLHAVEN_FAIL_SHIM, std::string("SPOOLHAVEN_FAIL=") + c.fail}});
    EXPECT_TRUE(run.Exited(1)) << run.status;
    EXPECT_NE(run.errors.find("game.json: cannot be read"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("not valid JSON"), std::string::npos) << run.errors;
  }
  // Read at the second try: the game starts.
  test::TempFolder data;
  const Outcome run =
      RunGame({data.Path(), 1, {"LD_PRELOAD=" SPOOLHAVEN_FAIL_SHIM, "SPOOLHAVEN_FAIL=read:game.json:EIO:1"}});
  EXPECT_TRUE(run.Exited(0)) << run.errors;
}

// Finding: a FIFO in the data folder (or a link to one) kept the game from ever starting,
// and a link to the random device slowed it down.
TEST(LaunchFaults, FifosAndDevicesInTheDataFolderAreLeftAloneAndTheGameStartsAtOnce) {
  struct Case {
    const char* name;
    const char* link;  // null: a FIFO in its place; "fifo": a link to a FIFO beside it
  };
  const Case cases[] = {
      {"LocalFileName", nullptr},     {"preferences.json", nullptr}, {"notifications.json", nullptr},
      {"LocalFileName", "fifo"},      {"preferences.json", "fifo"},  {"preferences.json", "/dev/urandom"},
      {"LocalFileName", "/dev/zero"}, {"goals.json", nullptr},       {"goals.json", "/dev/urandom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.link ? std::string(" -> ") + c.link : " (FIFO)"));
    test::TempFolder data;
    const std::string path = data / c.name;
    if (!c.link) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    } else if (std::string(c.link) == "fifo") {
      ASSERT_EQ(::mkfifo((data / "fifo").c_str(), 0644), 0);
      std::filesystem::create_symlink(data / "fifo", path);
    } else {
      std::filesystem::create_symlink(c.link, path);
    }

    const Outcome run = RunGame({data.Path(), 5, {}, 30});

    ASSERT_FALSE(run.timedOut) << "the start hung";
    EXPECT_TRUE(run.Exited(0)) << run.status << " " << run.errors;
    EXPECT_TRUE(run.state.is_object());
    if (std::string(c.name) != "notifications.json") {
      // The player's own files are left as they were: not read, moved or replaced.
      const auto kind = std::filesystem::symlink_status(path).type();
      EXPECT_EQ(kind, c.link ? std::filesystem::file_type::symlink : std::filesystem::file_type::fifo);
    }
    for (const std::string& name : FilesIn(data.Path()))
      EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
  }
}

// Finding: --state-out aborted (type_error.316) when the debug log held bytes that are not
// UTF-8, for example after loading a save file that holds them.
TEST(LaunchFaults, TheStateFileIsWrittenWhateverBytesTheFilesHold) {
  struct Case {
    const char* name;
    const char* file;
    std::string content;
  };
  const Case cases[] = {
      {"a save file with \\xff", "LocalFileName", "{\"upgradesLevels\":[\"Profit:\xff\"]}"},
      {"a save file of bare \\xff", "LocalFileName", "\xff\xfe\xff"},
      {"a level line with \\xc3 cut short", "LocalFileName", "{\"upgradesLevels\":[\"Pro\xc3\"]}"},
      {"a preference file with \\xff", "preferences.json", "{\"strings\":{\"PlayDateOld\":\"\xff\"}}"},
      {"a notifications file with \\xff", "notifications.json", "[\"\xff\"]"},
      {"a goals file with \\xff", "goals.json", "{\"claimed\":[\"\xff\"],\"lastDailyClaim\":\"\xfe\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder data;
    std::ofstream(data / c.file, std::ios::binary) << c.content;
    const Outcome run = RunGame({data.Path(), 2, {}});
    EXPECT_TRUE(run.Exited(0)) << run.status << " " << run.errors;
    EXPECT_TRUE(run.state.is_object());
  }
}

// Numbers shown to the player take the culture's decimal separator; the save file and the
// state file stay in the invariant form. Dates are stored in one form whatever the culture.
TEST(LaunchFaults, AGermanPlayerSeesDecimalCommasAndTheFilesStayInvariant) {
  if (std::system("locale -a 2>/dev/null | grep -qi '^de_DE.utf-\\?8$'") != 0)
    GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup generates it)";
  test::TempFolder data;
  GameValues values;
  values.upgradesLevels = {"Printing Speed:1"};
  values.currentCoins = 1234.5;
  values.musicVolume = 0.7f;
  std::ofstream(data / "LocalFileName") << values.ToJson().dump();

  const Outcome run = RunGame({data.Path(), 0.5, {"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"}});

  ASSERT_TRUE(run.Exited(0)) << run.errors;
  EXPECT_EQ(run.state["moneyText"], "1,23K");
  EXPECT_EQ(run.state["money"], 1234.5);
  const auto prefs = nlohmann::json::parse(ReadAll(data / "preferences.json"), nullptr, false);
  ASSERT_TRUE(prefs.is_object());
  const std::string leftAt = prefs["strings"]["LastTimeOnline"];
  EXPECT_EQ(leftAt.size(), std::string("2026-12-23T12:00:00+00:00").size()) << leftAt;
  EXPECT_EQ(leftAt[4], '-');
  EXPECT_EQ(leftAt[10], 'T');
}

}  // namespace
}  // namespace sh

// The real game killed with SIGKILL in the middle of an import, at moments drawn from a seeded
// generator: `--import FILE --yes` on the command line, and an import from the saves window
// (a --script that opens the newest file in exports/ and confirms it). After every kill the
// next launch must find the old game or the imported one, whole (record, marks and statistics
// of the same game, never a mix), and no timed reward may be offered twice: the imported game
// claimed today's daily reward, the old one did not.
//
// As in CrashConsistencyTest.cpp, the moments come from the game's own file events in the data
// folder and its backups, watched with inotify, plus a drawn spin of up to 1.5 ms, so the kills
// land in every step: the copy kept aside, the journal, each file replaced, the journal's end.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "persistence/GameTransfer.h"
#include "persistence/GameValues.h"
#include "persistence/SaveCode.h"
#include "platform/storage/FileSystem.h"
#include "shell/StatisticsManager.h"
#include "storage/TempFolder.h"
#include "support/KilledGame.h"
#include "support/LaunchedGame.h"


namespace sh {
namespace {

constexpr const char* kImportNow = "2026-12-23T12:00:00";

// The game the folder holds at first: four fast printers, today's daily reward not claimed.
constexpr double kOldMoney = 1000.0;
constexpr const char* kOldClaim = "2026-12-21T10:00:00+00:00";
// The one the code holds: two printers, today's reward claimed an hour ago.
constexpr double kNewMoney = 98765.43;
constexpr const char* kNewClaim = "2026-12-23T11:00:00+00:00";
constexpr int kNewSales = 5000;

int ImportKills() {
  const char* text = std::getenv("SPOOLHAVEN_IMPORT_KILLS");
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 12;
}

std::string StatisticsWith(int sales) {
  StatisticsManager::Totals totals;
  totals.sales = sales;
  totals.firstLaunch = "2026-12-01T09:00:00";
  return StatisticsManager::ToJson(totals).dump();
}

std::string ImportedCode() {
  GameValues values;
  values.upgradesLevels = {"Printing Speed:30", "Filament Type:0",      "Filament Length:20",
                           "Profit:5",          "Number Of Printers:2", "Speed Of Sale:15"};
  values.currentCoins = kNewMoney;
  values.currentGems = 7;
  SaveCodeContent content;
  content.exportedAt = std::string(kImportNow) + "+00:00";
  content.files["LocalFileName"] = values.ToJson().dump();
  content.files["preferences.json"] = std::string(R"({"ints":{"HintsEnabled":0},"strings":{"PlayDateOld":")") +
                                      kNewClaim + R"(","LastTimeOnline":")" + content.exportedAt + R"("}})";
  content.files[StatisticsManager::kFileName] = StatisticsWith(kNewSales);
  return save_code::Encode(content) + "\n";
}

// A data folder with the old game, and the file events in it and in its backups.
class ImportLane {
 public:
  explicit ImportLane(uint64_t seed) : rng_(seed), code_(ImportedCode()) {}
  ~ImportLane() {
    if (child_ > 0) Kill();
  }

  std::string Data() const { return folder_ / "data"; }

  // The old game, as if nothing had happened; the code ready to import.
  void Reset() {
    std::filesystem::remove_all(Data());
    std::filesystem::create_directories(Data() + "/backups");
    std::filesystem::create_directories(Data() + "/exports");
    std::ofstream(Data() + "/LocalFileName") << test::FastWorkshopRecord(kOldMoney);
    std::ofstream(Data() + "/preferences.json")
        << R"({"ints":{"HintsEnabled":0},"strings":{"PlayDateOld":")" << kOldClaim << R"("}})";
    std::ofstream(Data() + "/statistics.json") << StatisticsWith(1);
    std::ofstream(folder_ / "code.txt") << code_;
    std::ofstream(Data() + "/exports/spoolhaven-20261223-115900.txt") << code_;
    for (const std::string& dir : {Data(), Data() + "/backups"}) events_.Watch(dir, IN_DELETE);
    events_.Drain();
  }

  void Start(std::vector<std::string> args, int maxEvents) {
    ASSERT_GT(child_ = test::SpawnQuietly(std::move(args)), 0);
    eventsLeft_ = static_cast<int>(rng_() % maxEvents);
    spinMicros_ = static_cast<int>(rng_() % 1500);
  }

  // Waits for the drawn moment and kills the game there; false when it ended first.
  bool KillAtTheDrawnMoment() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (eventsLeft_ > 0 && std::chrono::steady_clock::now() < giveUp) {
      int status = 0;
      if (::waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        return false;
      }
      pollfd ready{events_.fd(), POLLIN, 0};
      ::poll(&ready, 1, 5);  // the time-out only notices a game that ended quietly
      eventsLeft_ -= events_.Drain();
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(spinMicros_);
    while (std::chrono::steady_clock::now() < until) {
    }
    Kill();
    return true;
  }

  // The next launch, and which game it found: "old", "new", or what is wrong.
  std::string NextLaunchFinds() {
    const std::string stateFile = folder_ / "state.json";
    std::filesystem::remove(stateFile);
    const pid_t game = test::SpawnQuietly({SPOOLHAVEN_BINARY, "--headless", "--seconds", "0", "--now", kImportNow, "--data-dir",
                              Data(), "--state-out", stateFile});
    int status = 0;
    if (game <= 0 || ::waitpid(game, &status, 0) != game || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return "the launch failed";
    std::ifstream in(stateFile);
    const nlohmann::json state = nlohmann::json::parse(in, nullptr, false);
    if (!state.is_object()) return "no state";
    const double money = state["money"].get<double>();
    const size_t printers = state["printers"].size();
    const std::string claim = state["prefs"].value("PlayDateOld", "");
    const int sales = state["statistics"]["sales"].get<int>();
    const int dailyOffered = state["dailyReward"]["available"].get<int>();
    std::ostringstream seen;
    seen << "money " << money << ", " << printers << " printers, claimed " << claim << ", " << sales
         << " sales, daily reward offered " << dailyOffered;
    // Nothing was kept aside as damaged, and no temporary file of the kill is left.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Data())) {
      const std::string name = entry.path().filename().string();
      if (name.find(".corrupt") != std::string::npos || name.find(".tmp-") != std::string::npos ||
          name == "commit-journal")
        return "left behind: " + entry.path().string();
    }
    const bool old = money >= kOldMoney && money < kNewMoney && printers == 4 && claim == kOldClaim &&
                     sales < kNewSales && dailyOffered == 1;
    const bool imported = money >= kNewMoney && printers == 2 && claim == kNewClaim && sales >= kNewSales &&
                          dailyOffered == 0 && state["gems"] == 7;
    if (old) return "old";
    if (!imported) return "a mix: " + seen.str();
    // The game it replaced is kept whole where "Undo import" finds it.
    const auto before = transfer::ReadBackup(RealFileSystem(), Data(), transfer::kBeforeImport);
    if (!before || transfer::Summarize(*before).money < kOldMoney ||
        transfer::Summarize(*before).money >= kNewMoney)
      return "imported, but the old game was not kept aside: " + seen.str();
    return "new";
  }

  std::string CodeFile() const { return folder_ / "code.txt"; }
  std::string Folder() const { return folder_.Path(); }

 private:
  void Kill() {
    ::kill(child_, SIGKILL);
    int status = 0;
    ::waitpid(child_, &status, 0);
    child_ = -1;
  }
  test::TempFolder folder_;
  std::mt19937_64 rng_;
  std::string code_;
  test::FileEvents events_;
  pid_t child_ = -1;
  int eventsLeft_ = 0;
  int spinMicros_ = 0;
};

// Kills runs of the game that `args` starts, each at a moment among its first `maxEvents` file
// events, and checks what the next launch finds. An import from the command line makes some
// twenty (the folder's lock, the copy kept aside, the journal, three files, the journal's
// removal); the game saves twice first when it imports from its window (the preview and the
// import bring the files up to the game in memory), and its reopened game saves on after.
void KillImports(ImportLane& lane, const std::vector<std::string>& args, int maxEvents) {
  const int kills = ImportKills();
  int sawOld = 0, sawNew = 0, midChange = 0, ended = 0, run = 0;
  // The drawn moments land on both sides of the change nearly always; where they did not,
  // a few more kills are drawn rather than a run that proves less.
  for (; run < kills || ((sawOld == 0 || sawNew == 0) && run < 4 * kills); ++run) {
    lane.Reset();
    ASSERT_NO_FATAL_FAILURE(lane.Start(args, maxEvents));
    if (!lane.KillAtTheDrawnMoment()) ++ended;
    if (std::filesystem::exists(lane.Data() + "/commit-journal")) ++midChange;
    const std::string found = lane.NextLaunchFinds();
    ASSERT_TRUE(found == "old" || found == "new") << "kill " << run << ": " << found;
    (found == "old" ? sawOld : sawNew)++;
  }
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
  ::testing::Test::RecordProperty("kills", run);
  ::testing::Test::RecordProperty("foundOld", sawOld);
  ::testing::Test::RecordProperty("foundNew", sawNew);
  ::testing::Test::RecordProperty("journalsFinished", midChange);
  std::printf("kills: %d; the next launch found the old game %d times, the imported one %d times (%d of them "
              "finishing the change from its journal); runs that ended first: %d\n",
              run, sawOld, sawNew, midChange, ended);
}

TEST(ImportKills, ACommandLineImportKilledAnywhereLeavesOneWholeGame) {
  ImportLane lane(20261224);
  KillImports(lane, {SPOOLHAVEN_BINARY, "--import", lane.CodeFile(), "--yes", "--now", kImportNow, "--data-dir", lane.Data()},
              24);
}

TEST(ImportKills, AnImportFromTheSavesWindowKilledAnywhereLeavesOneWholeGame) {
  ImportLane lane(20261225);
  const std::string script = lane.Folder() + "/import.txt";
  std::ofstream(script) << "tap Canvas/Windows/DailyReward/Panel/Close\n"
                           "tap Canvas/TopBar/SettingsButton\n"
                           "tap Canvas/Windows/Settings/Panel/Body/SavesButton\n"
                           "tap Canvas/Windows/Saves/Panel/Body/Import/File\n"
                           "tap Canvas/Windows/ImportPreview/Panel/Body/Buttons/Import\n"
                           "wait 5\n";
  KillImports(lane, {SPOOLHAVEN_BINARY, "--headless", "--seconds", "30", "--now", kImportNow, "--data-dir", lane.Data(),
                     "--script", script},
              36);
}

}  // namespace
}  // namespace sh

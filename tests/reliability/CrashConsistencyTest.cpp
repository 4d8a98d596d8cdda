// The real game, headless, earns and saves at every sale while this test kills it with SIGKILL
// at moments drawn from a seeded generator, then launches it again on the same data folder.
// After every kill the save file and the preference file must read, and no progress may be
// lost but the save that the kill interrupted: money never goes backwards from one kill to
// the next (nothing in an unscripted run spends it), so every launch loaded the newest record.
//
// The moments come from the game's own file activity, watched with inotify rather than timed:
// the test waits for a drawn number of events in the data folder (a temporary file created,
// written, closed, renamed into place), then spins a drawn number of microseconds more, so the
// kills land in every step of a save as well as in the start-up and between saves.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "persistence/GameValues.h"
#include "platform/storage/DeferredSync.h"
#include "platform/storage/FileGroup.h"
#include "platform/storage/FileSystem.h"
#include "storage/TempFolder.h"
#include "support/KilledGame.h"
#include "support/LaunchedGame.h"


namespace sh {
namespace {

constexpr double kStartCoins = 1000.0;

int KillCount() {
  const char* text = std::getenv("SPOOLHAVEN_KILLS");
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 100;
}

std::optional<std::string> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One data folder and the game running on it, with the folder's file events.
class Lane {
 public:
  explicit Lane(uint64_t seed, const std::string& record = test::FastWorkshopRecord(kStartCoins))
      : rng_(seed) {
    std::ofstream(folder_ / "LocalFileName") << record;
    events_.Watch(folder_.Path());
  }
  ~Lane() { Stop(); }

  void Launch(int run, const std::string& script = "", int mostEvents = 64) {
    events_.Drain();
    std::vector<std::string> args = {SPOOLHAVEN_BINARY, "--headless", "--seconds", "1000000", "--data-dir",
                                     folder_.Path(), "--seed", std::to_string(run + 1)};
    if (!script.empty()) {
      args.push_back("--script");
      args.push_back(script);
    }
    child_ = test::SpawnQuietly(std::move(args));
    ASSERT_GT(child_, 0);
    // Up to some fifteen saves' worth of events; zero kills it in the middle of the start-up.
    eventsLeft_ = static_cast<int>(rng_() % static_cast<uint64_t>(mostEvents));
    spinMicros_ = static_cast<int>(rng_() % 1500);
  }

  // Counts file events without blocking; true once the drawn moment has come. False with
  // `died` set when the game ended by itself.
  bool Due(bool& died) {
    int status = 0;
    if (::waitpid(child_, &status, WNOHANG) == child_) {
      child_ = -1;
      died = true;
      return false;
    }
    eventsLeft_ -= events_.Drain();
    if (eventsLeft_ > 0) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(spinMicros_);
    while (std::chrono::steady_clock::now() < until) {
    }
    return true;
  }

  void Kill() {
    ::kill(child_, SIGKILL);
    int status = 0;
    ::waitpid(child_, &status, 0);
    child_ = -1;
  }

  // The files as the kill left them; returns the money of the record the next launch reads
  // (the newer copy of a save not yet durable, else the save file), or fails.
  void CheckFiles(double& money) {
    ASSERT_TRUE(Read(folder_ / "LocalFileName").has_value()) << "the save file is gone";
    const FileRead newest = ReadNewest(RealFileSystem(), folder_ / "LocalFileName", 1u << 20);
    const auto save = newest.content;
    ASSERT_TRUE(save.has_value()) << newest.message;
    const auto record = nlohmann::ordered_json::parse(*save, nullptr, false);
    ASSERT_TRUE(record.is_object()) << "the save file does not parse: " << *save;
    std::vector<std::string> problems;
    money = GameValues::FromJson(record, problems).currentCoins;
    EXPECT_TRUE(problems.empty()) << *save;
    if (const auto prefs = Read(folder_ / "preferences.json")) {
      EXPECT_TRUE(nlohmann::json::parse(*prefs, nullptr, false).is_object()) << "preferences: " << *prefs;
    }
    for (const char* own : {"statistics.json", "goals.json"})
      if (const auto file = Read(folder_ / own)) {
        EXPECT_TRUE(nlohmann::json::parse(*file, nullptr, false).is_object()) << own << ": " << *file;
      }
    // A kill may strand the temporary file of the write it stopped; nothing else is left.
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
      const std::string name = entry.path().filename().string();
      if (name == "LocalFileName" || name == "LocalFileName.newer-1" || name == "LocalFileName.newer-2" ||
          name == "preferences.json" || name == "notifications.json" || name == "statistics.json" ||
          name == "spoolhaven.lock" || name == "goals.json" || name == kCommitJournalName)
        continue;
      EXPECT_NE(name.find(".tmp-"), std::string::npos) << "unexpected file " << name;
      std::filesystem::remove(entry.path());
      ++stranded;
    }
  }

  int fd() const { return events_.fd(); }
  const test::TempFolder& Folder() const { return folder_; }
  int stranded = 0;

 private:
  void Stop() {
    if (child_ > 0) Kill();
  }

  test::TempFolder folder_;
  std::mt19937_64 rng_;
  test::FileEvents events_;
  pid_t child_ = -1;
  int eventsLeft_ = 0;
  int spinMicros_ = 0;
};

TEST(CrashConsistency, KilledAtRandomMomentsTheGameNeverLosesMoreThanTheInterruptedSave) {
  // Two games at once, one per core of the smallest machine.
  constexpr int kLanes = 2;
  const int kills = KillCount();
  std::vector<std::unique_ptr<Lane>> lanes;
  std::array<double, kLanes> lastMoney{};
  std::array<int, kLanes> runs{};
  for (int i = 0; i < kLanes; ++i) {
    lanes.push_back(std::make_unique<Lane>(20261223 + i));
    lastMoney[i] = kStartCoins;
    lanes[i]->Launch(0);
  }
  int done = 0;
  int raisedMoney = 0;
  while (done < kills) {
    std::array<pollfd, kLanes> fds{};
    for (int i = 0; i < kLanes; ++i) fds[i] = {lanes[i]->fd(), POLLIN, 0};
    // The time-out only keeps a game that died quietly from stalling the loop.
    ::poll(fds.data(), kLanes, 50);
    for (int i = 0; i < kLanes && done < kills; ++i) {
      bool died = false;
      if (!lanes[i]->Due(died)) {
        ASSERT_FALSE(died) << "the game ended by itself";
        continue;
      }
      lanes[i]->Kill();
      ++done;
      SCOPED_TRACE("lane " + std::to_string(i) + ", kill " + std::to_string(runs[i]));
      double money = 0;
      ASSERT_NO_FATAL_FAILURE(lanes[i]->CheckFiles(money));
      ASSERT_GE(money, lastMoney[i]) << "a kill lost more than the save it interrupted";
      if (money > lastMoney[i]) ++raisedMoney;
      lastMoney[i] = money;
      ASSERT_NO_FATAL_FAILURE(lanes[i]->Launch(++runs[i]));
    }
  }
  int stranded = 0;
  for (const auto& lane : lanes) stranded += lane->stranded;
  // Most runs live past their first sale, so most kills find newer progress than the last.
  EXPECT_GT(raisedMoney, kills / 4);
  RecordProperty("kills", kills);
  RecordProperty("killsAfterProgress", raisedMoney);
  RecordProperty("temporaryFilesStranded", stranded);
  std::printf("kills: %d, of them after new progress: %d, temporary files stranded: %d\n", kills, raisedMoney,
              stranded);
}

// The gem shop's purchases are one change of the saved record and goals.json each: killed
// at random moments of a script that buys merge objects again and again, the game's files,
// once the next launch's first step has finished what a kill interrupted, always agree. The
// gems spent are the price times the purchases goals.json counts, and the board holds one
// object per purchase: never a purchase paid and not given, nor given and not paid.
TEST(CrashConsistency, KilledInTheMiddleOfPurchasesTheGemsAndWhatTheyBoughtAlwaysAgree) {
  std::ifstream assets(std::string(SPOOLHAVEN_ASSET_DIR) + "/game.json");
  const auto game = nlohmann::json::parse(assets, nullptr, false);
  ASSERT_TRUE(game.is_object());
  int item = -1, price = 0;
  for (size_t i = 0; i < game["gemShop"].size(); ++i)
    if (game["gemShop"][i]["kind"] == "mergeObject")
      item = static_cast<int>(i), price = game["gemShop"][i]["gems"];
  ASSERT_GE(item, 0) << "the shop sells merge objects";

  test::TempFolder scripts;
  const std::string script = scripts / "buy.txt";
  {
    std::ofstream out(script);
    // Every launch offers the day's reward first (it is never claimed here).
    out << "tap Canvas/Windows/DailyReward/Panel/Close\ntap Canvas/SideBar/ShopButton\n";
    for (int i = 0; i < 2000; ++i)
      out << "tap Canvas/Windows/GemShop/Panel/Items/Item" << item << "/Buy\n"
          << "tap Canvas/Windows/GemShop/Panel/Confirm/Buy\n";
  }
  constexpr int kStartGems = 1'000'000;
  GameValues start;
  start.upgradesLevels = {"Printing Speed:1"};
  start.currentGems = kStartGems;
  Lane lane(20270104, start.ToJson().dump());
  const int kills = std::max(KillCount() / 4, 10);
  int purchasesSeen = 0, interrupted = 0;
  lane.Launch(0, script);
  for (int done = 0; done < kills;) {
    pollfd fd{lane.fd(), POLLIN, 0};
    ::poll(&fd, 1, 50);
    bool died = false;
    if (!lane.Due(died)) {
      // A script that ran to its end quits the game: launched again, it buys on.
      if (died) lane.Launch(done, script);
      continue;
    }
    lane.Kill();
    ++done;
    SCOPED_TRACE("kill " + std::to_string(done));
    const std::string folder = lane.Folder().Path();
    interrupted += std::filesystem::exists(folder + "/" + kCommitJournalName) ? 1 : 0;
    FinishInterruptedCommit(RealFileSystem(), folder);
    const auto record = nlohmann::ordered_json::parse(
        ReadNewest(RealFileSystem(), folder + "/LocalFileName", 1u << 20).content.value_or(""), nullptr,
        false);
    std::vector<std::string> problems;
    const GameValues values = GameValues::FromJson(record, problems);
    ASSERT_TRUE(problems.empty());
    const auto goals = nlohmann::json::parse(Read(folder + "/goals.json").value_or("{}"), nullptr, false);
    ASSERT_TRUE(goals.is_object());
    const int64_t bought = goals.value("/bought/merge-object"_json_pointer, int64_t{0});
    ASSERT_EQ(kStartGems - values.currentGems, bought * price) << "gems spent against purchases counted";
    ASSERT_EQ(static_cast<int64_t>(values.currentMergeObjects.size()), bought) << "objects given";
    purchasesSeen = static_cast<int>(bought);
    double money = 0;
    ASSERT_NO_FATAL_FAILURE(lane.CheckFiles(money));
    ASSERT_NO_FATAL_FAILURE(lane.Launch(done, script));
  }
  EXPECT_GT(purchasesSeen, 0);
  RecordProperty("purchases", purchasesSeen);
  RecordProperty("killsWithAChangeHalfMade", interrupted);
  std::printf("kills: %d, purchases: %d, kills that left a change half made: %d\n", kills, purchasesSeen,
              interrupted);
}

// A workshop closed for a new one while the game is killed at random moments around it: the
// next launch finds the old workshop with its money or the new one with its blueprints, never
// both (the money kept and the blueprints drawn up) and never neither.
TEST(CrashConsistency, ARebuildKilledAtAnyMomentLeavesTheOldWorkshopOrTheNewOne) {
  const int kills = std::max(KillCount() / 4, 10);
  constexpr double kRich = 1e8;  // with its upgrades worth three blueprints or more
  Lane lane(20261225);
  const std::string folder = lane.Folder().Path();
  const std::string script = folder + "/rebuild.txt";
  int oldOnes = 0, newOnes = 0;
  for (int run = 0; run < kills; ++run) {
    SCOPED_TRACE("kill " + std::to_string(run));
    for (const char* name : {"LocalFileName", "workshop.json", "commit-journal", "statistics.json"})
      std::filesystem::remove(lane.Folder() / name);
    std::ofstream(lane.Folder() / "LocalFileName") << test::FastWorkshopRecord(kRich);
    std::ofstream(script)
        << "wait 0.2\ntap Canvas/Windows/DailyReward/Panel/Close\n"
           "tap Canvas/BottomBar/WorkshopButton\ntap Canvas/Windows/Workshop/Panel/Body/Rebuild\n"
           "tap Canvas/Windows/CloseWorkshop/Panel/Body/Buttons/Confirm\nwait 30\n";
    // The rebuild's own writes come within the first dozen events or so.
    ASSERT_NO_FATAL_FAILURE(lane.Launch(run, script, 24));
    bool died = false;
    while (!lane.Due(died)) {
      ASSERT_FALSE(died) << "the game ended by itself";
      pollfd fd{lane.fd(), POLLIN, 0};
      ::poll(&fd, 1, 50);
    }
    lane.Kill();
    // The next launch finishes an interrupted change before it reads anything.
    const std::string state = folder + "/state.json";
    const std::string command = std::string(SPOOLHAVEN_BINARY) + " --headless --seconds 0 --data-dir " +
                                folder + " --state-out " + state + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto read = Read(state);
    ASSERT_TRUE(read.has_value());
    const auto json = nlohmann::json::parse(*read);
    const int workshop = json["workshop"]["workshop"].get<int>();
    const int blueprints = json["workshop"]["blueprints"].get<int>();
    const double money = json["money"].get<double>();
    const bool old = workshop == 1 && blueprints == 0 && money >= kRich;
    const bool fresh = workshop == 2 && blueprints >= 3 && money < kRich;
    ASSERT_TRUE(old || fresh) << "workshop " << workshop << ", " << blueprints << " blueprints, money "
                              << money;
    oldOnes += old;
    newOnes += fresh;
  }
  // The moments fall on both sides of the change.
  EXPECT_GT(oldOnes, 0);
  EXPECT_GT(newOnes, 0);
  RecordProperty("rebuildKills", kills);
  std::printf("rebuild kills: %d, the old workshop after %d, the new one after %d\n", kills, oldOnes,
              newOnes);
}

}  // namespace
}  // namespace sh

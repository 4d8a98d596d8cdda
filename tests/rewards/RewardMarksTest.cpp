// Every reward records its mark durably before it pays, so a failing preference store or a
// kill between the two never pays a reward twice; a mark that cannot be written pays nothing
// and the reward is offered again. On the fake file system, in the real scene.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "persistence/GameValues.h"
#include "persistence/SaveController.h"
#include "platform/storage/FakeFileSystem.h"
#include "rewards/GoldenPrinterManager.h"
#include "rewards/OfflineEarningsUI.h"
#include "rewards/RewardsScene.h"
#include "rewards/TimeManager.h"

namespace sh::test {
namespace {

using Op = FakeFileSystem::Op;
constexpr double kHour = 3600.0;
constexpr double kSavedCoins = 1000.0;

struct Balances {
  double money;
  int gems;
  size_t objects;
  friend bool operator==(const Balances&, const Balances&) = default;
};

// The game on a fake device with a started game and a preference file made for one reward.
class Device {
 public:
  explicit Device(const PrefsFile& prefs) {
    game.fileSystem = &fs;
    GameValues saved;
    saved.upgradesLevels = {"Printing Speed:1"};
    saved.currentCoins = kSavedCoins;
    fs.SetFile(game.SavePath(), saved.ToJson().dump());
    nlohmann::json file = {{"ints", prefs.ints}, {"strings", prefs.strings}};
    fs.SetFile(PrefsPath(), file.dump());
  }
  std::string PrefsPath() const { return game.DataDir() + "/preferences.json"; }
  Balances Now() {
    const auto state = game.State();
    return {state["money"].get<double>(), state["gems"].get<int>(), state["mergeObjects"].size()};
  }
  nlohmann::json Notice() { return game.State()["notice"]; }
  // Ends the game as a kill would (no quit hook, so nothing is stored on the way out) and
  // starts it again `seconds` later.
  void Restart(double seconds) {
    if (game.Running()) game.Kill();
    game.nextLaunchAt = game.nextLaunchAt + TimeSpan::FromSeconds(seconds);
    game.Launch();
  }

  FakeFileSystem fs;
  GameHarness game;
};

// One reward: the preference file that makes it due at the launch, and the player's way of
// taking it (nothing to do for offline earnings, which pay at the launch).
struct Reward {
  const char* name;
  std::function<PrefsFile(DateTime launch)> due;
  std::function<void(GameHarness&)> take;
};

std::string Text(DateTime t) { return DateTimeText::Format(t); }

bool DailyOffered(GameHarness& game) { return game.State()["dailyReward"]["available"].get<int>() > 0; }

const Reward kRewards[] = {
    {"daily reward", [](DateTime) { return PrefsFile{}; },
     [](GameHarness& game) {
       if (DailyOffered(game)) game.Tap(TilePath(0));
     }},
    {"golden printer",
     [](DateTime launch) {
       PrefsFile prefs;
       prefs.ints["PlayGameCount"] = 1;
       prefs.strings["PlayDateOld"] = Text(launch);
       prefs.strings["GoldenPrinterStarted"] = "true";
       prefs.strings["GoldenPrinterTimer"] = Text(launch + TimeSpan::FromHours(-1));
       return prefs;
     },
     [](GameHarness& game) {
       RunFixedTicks(game, 3);
       game.Tap(kGoldenButton);
       if (game.State()["goldenPrinter"]["claimLabel"] == "Open") game.Tap(kClaim);
     }},
    {"offline earnings",
     [](DateTime launch) {
       PrefsFile prefs;
       prefs.ints["PlayGameCount"] = 1;
       prefs.strings["PlayDateOld"] = Text(launch);
       prefs.strings["LastTimeOnline"] = Text(launch + TimeSpan::FromHours(-2));
       return prefs;
     },
     [](GameHarness&) {}},
};

TEST(RewardMarks, AMarkThatCannotBeWrittenPaysNothingSaysSoAndTheRewardIsPaidOnceWhenItCan) {
  for (const Reward& reward : kRewards) {
    SCOPED_TRACE(reward.name);
    Device device(reward.due(At(2026, 12, 23, 10)));
    // Every write of the preference file fails; the save file still saves.
    device.fs.FailAll(Op::Open, EIO, "preferences.json");
    const std::string prefsBefore = *device.fs.Content(device.PrefsPath());

    for (int launch = 0; launch < 2; ++launch) {
      device.Restart(60);
      reward.take(device.game);
      EXPECT_EQ(device.Now(), (Balances{kSavedCoins, 0, 0})) << "launch " << launch << ": nothing paid";
      EXPECT_EQ(device.Notice(), TimeManager::kNotRecordedNotice);
    }
    EXPECT_EQ(device.fs.Content(device.PrefsPath()), prefsBefore);

    device.fs.ClearFailures();
    device.Restart(60);
    reward.take(device.game);
    const Balances paid = device.Now();
    EXPECT_NE(paid, (Balances{kSavedCoins, 0, 0})) << "paid once the mark could be written";
    EXPECT_TRUE(device.Notice().is_null());

    // A minute later, twice, each time after a kill: nothing more.
    for (int launch = 0; launch < 2; ++launch) {
      device.Restart(60);
      reward.take(device.game);
    }
    EXPECT_EQ(device.Now(), paid);
  }
}

// The mark reaches the device (file synced and renamed, folder synced) before the payment's
// save starts, so a kill at any moment in between loses the reward rather than paying twice.
TEST(RewardMarks, EveryRewardsMarkIsDurableBeforeItsPaymentSaves) {
  for (const Reward& reward : kRewards) {
    SCOPED_TRACE(reward.name);
    Device device(reward.due(At(2026, 12, 23, 10)));
    device.game.Create();
    device.fs.ClearCalls();
    device.game.Session().Frame();
    reward.take(device.game);

    const auto& calls = device.fs.Calls();
    const auto first = [&calls](Op op, const std::string& part) {
      for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].op == op && calls[i].path.find(part) != std::string::npos) return i;
      return calls.size();
    };
    const size_t markRenamed = first(Op::Rename, "preferences.json");
    const size_t paymentSaves = first(Op::Open, "LocalFileName");
    ASSERT_LT(paymentSaves, calls.size()) << "the reward was paid";
    ASSERT_LT(markRenamed, paymentSaves);
    bool folderSynced = false;
    for (size_t i = markRenamed; i < paymentSaves; ++i) folderSynced |= calls[i].op == Op::SyncDir;
    EXPECT_TRUE(folderSynced);
  }
}

// A preference file that fails to read once is read again; one that cannot be read at all
// is not taken for an empty store: nothing is written over it and no reward is paid.
TEST(RewardMarks, APreferenceFileThatCannotBeReadIsNeverTakenAsEmpty) {
  struct Case {
    const char* name;
    int failedReads;  // of the preference file at the launch; -1: every one
  };
  for (const Case& c : {Case{"one failed read", 1}, Case{"three failed reads", 3}, Case{"every read", -1}}) {
    SCOPED_TRACE(c.name);
    // Day 1 claimed three hours ago, a golden timer running, the game left three minutes ago.
    const DateTime launch = At(2026, 12, 23, 13);
    PrefsFile claimed;
    claimed.ints["PlayGameCount"] = 1;
    claimed.strings["PlayDateOld"] = Text(launch + TimeSpan::FromHours(-3));
    claimed.strings["GoldenPrinterStarted"] = "true";
    claimed.strings["GoldenPrinterTimer"] = Text(launch + TimeSpan::FromHours(9));
    claimed.strings["LastTimeOnline"] = Text(launch + TimeSpan::FromSeconds(-180));
    Device device(claimed);
    device.game.nextLaunchAt = launch;
    const std::string prefsBefore = *device.fs.Content(device.PrefsPath());
    if (c.failedReads < 0) {
      device.fs.FailAll(Op::Read, EIO, "preferences.json");
    } else {
      for (int i = 1; i <= c.failedReads; ++i) device.fs.FailNth(Op::Read, i, EIO, "preferences.json");
    }

    device.game.Launch();
    const bool dailyOffered = DailyOffered(device.game);
    if (dailyOffered) device.game.Tap(TilePath(0));
    RunFixedTicks(device.game, 3);
    const std::string golden = device.game.State()["goldenPrinter"]["claimLabel"];
    device.game.Session().Background();

    EXPECT_EQ(device.Now(), (Balances{kSavedCoins, 0, 0})) << "nothing paid";
    if (c.failedReads < 0) {
      EXPECT_EQ(device.fs.Content(device.PrefsPath()), prefsBefore) << "nothing written over it";
      EXPECT_EQ(device.Notice(), SaveController::kPreferencesUnreadableNotice);
    } else {
      EXPECT_FALSE(dailyOffered) << "read, not emptied";
      EXPECT_EQ(golden, "Waiting");
      EXPECT_TRUE(device.Notice().is_null());
    }
    for (const std::string& path : device.fs.Files())
      EXPECT_EQ(path.find(".corrupt-"), std::string::npos) << path;
  }
}

// Finding: with the save unreadable (nothing saved this run) the daily reward and the time
// away were paid into the throwaway game and their marks written, so the real record never got
// them, and the new-game path armed the golden printer; a reminder list or a preference file
// that failed to open with ENOENT was taken as empty. Any of the three unreadable now: no
// reward is offered or marked, nothing is written over the file, and the notice says so.
TEST(RewardMarks, NoRewardIsOfferedOrMarkedInARunWhoseFilesCouldNotBeRead) {
  struct Case {
    const char* file;
    int error;
    const char* notice;
  };
  for (const Case& c : {Case{"LocalFileName", EIO, SaveController::kUnreadableNotice},
                        Case{"LocalFileName", ENOENT, SaveController::kUnreadableNotice},
                        Case{"preferences.json", ENOENT, SaveController::kPreferencesUnreadableNotice},
                        Case{"notifications.json", ENOENT, SaveController::kRemindersUnreadableNotice},
                        Case{"notifications.json", EACCES, SaveController::kRemindersUnreadableNotice}}) {
    SCOPED_TRACE(std::string(c.file) + " " + std::strerror(c.error));
    // Every reward due: day 1 claimed 30 hours ago, a golden prize ready, three hours away.
    const DateTime launch = At(2026, 12, 23, 13);
    PrefsFile due;
    due.ints["PlayGameCount"] = 1;
    due.strings["PlayDateOld"] = Text(launch + TimeSpan::FromHours(-30));
    due.strings["GoldenPrinterStarted"] = "true";
    due.strings["GoldenPrinterTimer"] = Text(launch + TimeSpan::FromHours(-1));
    due.strings["LastTimeOnline"] = Text(launch + TimeSpan::FromHours(-3));
    Device device(due);
    const std::string reminders = device.game.DataDir() + "/notifications.json";
    device.fs.SetFile(reminders, R"({"version":1,"nextId":8,"pending":[]})");
    device.game.nextLaunchAt = launch;
    const auto marks = [&] {
      const auto prefs = nlohmann::json::parse(device.fs.Content(device.PrefsPath()).value_or("{}"));
      return std::make_pair(prefs["strings"], prefs["ints"]["PlayGameCount"]);
    };
    const auto marksBefore = marks();
    const std::string failing = device.game.DataDir() + "/" + c.file;
    const auto failingBefore = device.fs.Content(failing);
    device.fs.FailAll(Op::Read, c.error, c.file);

    device.game.Launch();
    const Balances start = device.Now();
    EXPECT_FALSE(DailyOffered(device.game));
    EXPECT_EQ(device.game.State()["offlineEarnings"]["lastPaid"].get<double>(), 0.0);
    RunFixedTicks(device.game, 3);
    device.game.Tap(kGoldenButton);
    device.game.Tap(kClaim);
    device.game.Run(10);
    device.game.Session().Background();
    device.game.Session().Quit();

    EXPECT_EQ(device.Now().gems, start.gems);
    EXPECT_EQ(device.Now().objects, start.objects) << "no golden prize";
    EXPECT_EQ(device.Notice(), c.notice);
    EXPECT_EQ(marks(), marksBefore) << "no reward marked";
    EXPECT_EQ(device.fs.Content(failing), failingBefore) << "nothing written over the file";
  }
}

}  // namespace
}  // namespace sh::test

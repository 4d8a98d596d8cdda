// Milestones and the gem shop in the real scene: a claim or a purchase is one change of the
// saved record, goals.json and (for the golden printer) the preference store, whole or not at
// all wherever a kill or a power cut stops it; the goals file read field by field; the counts
// the milestones keep of rewards and taps; and each shop item doing what it says.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/IncomeModel.h"
#include "goals/GoalsManager.h"
#include "merge/ObjectMergerManager.h"
#include "persistence/GameValues.h"
#include "platform/storage/FakeFileSystem.h"
#include "platform/storage/FileGroup.h"
#include "printing/SpeedBoosterButtonManager.h"
#include "rewards/GoldenPrinterManager.h"
#include "rewards/RewardsScene.h"
#include "shell/WindowsManager.h"
#include "support/GameHarness.h"
#include "support/LaunchedGame.h"
#include "workshop/WorkshopManager.h"

namespace sh::test {
namespace {

constexpr int kGems = 100;
constexpr int kClaimGems = 7;
constexpr int kGoldenPrice = 9;
constexpr int kWarpPrice = 11;

// What the tests claim and buy, whatever assets/game.json holds.
void UseFixtures() {
  GoalsManager& goals = *GoalsManager::Instance;
  MilestoneDefinition two{"two-printers", "Two printers", GoalKind::Printers, "", 2, kClaimGems};
  MilestoneDefinition fast{"full-throttle", "Full throttle", GoalKind::BoostFactor, "", 3, 3};
  goals.Milestones = {two, fast};
  ShopItemDefinition golden{"now", "Golden printer now", ShopItemKind::GoldenPrinterNow, kGoldenPrice};
  ShopItemDefinition warp{"warp", "Time warp: 2 hours", ShopItemKind::TimeWarp, kWarpPrice, 2.0};
  ShopItemDefinition object{"object", "Merge object", ShopItemKind::MergeObject, 5, 0, 1};
  ShopItemDefinition turbo{"turbo", "Turbo", ShopItemKind::Turbo, 6, 0, 1, 2.0f, 3.0};
  goals.ShopItems = {golden, warp, object, turbo};
}

GameSession& LaunchWithFixtures(GameHarness& game) {
  GameSession& session = game.Launch();
  UseFixtures();
  while (WindowsManager::Instance->IsAnyWindowOpen()) WindowsManager::Instance->OnWindowClose();
  return session;
}

std::string Record(int gems) {
  GameValues values;
  values.upgradesLevels = {"Printing Speed:3", "Number Of Printers:2"};
  values.currentCoins = 1000;
  values.currentGems = gems;
  return values.ToJson().dump();
}

// The golden printer counting down six hours past the launch.
std::string CountingDownPrefs() {
  const nlohmann::json prefs = {{"ints", {{"PlayGameCount", 1}}},
                                {"strings",
                                 {{"GoldenPrinterStarted", "true"},
                                  {"GoldenPrinterTimer", DateTimeText::Format(At(2026, 12, 23, 18))},
                                  {"PlayDateOld", DateTimeText::Format(At(2026, 12, 23, 11))}}}};
  return prefs.dump();
}

// [SECTION] One change of several files

// What the next launch reads, once it has finished any change a kill left half made.
struct Seen {
  int gems = 0;
  bool claimed = false;
  int64_t bought = 0;
  std::string timer;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{gems " << s.gems << ", claimed " << s.claimed << ", bought " << s.bought << ", timer " << s.timer
      << "}";
}

Seen Read(FakeFileSystem fs, const std::string& folder) {
  FinishInterruptedCommit(fs, folder);
  Seen seen;
  std::vector<std::string> problems;
  const auto record =
      nlohmann::ordered_json::parse(fs.Content(folder + "/LocalFileName").value_or(""), nullptr, false);
  seen.gems = GameValues::FromJson(record, problems).currentGems;
  EXPECT_TRUE(problems.empty()) << "the record reads whole";
  if (const auto text = fs.Content(folder + "/" + GoalsManager::kFileName)) {
    int damaged = 0;
    const GoalsState state = GoalsState::FromJson(nlohmann::json::parse(*text, nullptr, false), damaged);
    EXPECT_EQ(damaged, 0) << *text;
    seen.claimed = state.claimed.count("two-printers") > 0;
    const auto bought = state.bought.find("now");
    seen.bought = bought == state.bought.end() ? 0 : bought->second;
  }
  const auto prefs =
      nlohmann::json::parse(fs.Content(folder + "/preferences.json").value_or("{}"), nullptr, false);
  seen.timer = prefs.value("/strings/GoldenPrinterTimer"_json_pointer, std::string());
  return seen;
}

struct Action {
  const char* name;
  std::function<bool(GoalsManager&, std::string&)> act;
  Seen made;  // what it changes, from the seeded files' Seen
};

// The heart of it: a kill or a power cut after every number of file calls of a claim and of
// a purchase that touches three files. The next launch then finds all of it or none of it,
// plays on what it found, and a second try after "none" pays exactly once.
TEST(Goals, AClaimOrAPurchaseIsWholeOrNotMadeWhereverAKillOrAPowerCutStopsIt) {
  const Seen seeded{kGems, false, 0, DateTimeText::Format(At(2026, 12, 23, 18))};
  const Action actions[] = {
      {"claim",
       [](GoalsManager& g, std::string& m) { return g.Claim("two-printers", m); },
       {kGems + kClaimGems, true, 0, seeded.timer}},
      {"golden printer now",
       [](GoalsManager& g, std::string& m) { return g.Buy("now", m); },
       {kGems - kGoldenPrice, false, 1, DateTimeText::Format(At(2026, 12, 23, 12))}},
  };
  for (const Action& action : actions)
    for (const bool kill : {true, false}) {
      int boundaries = -1;
      // Under the sanitizers every other boundary: the launches cost three times as much there.
      for (int n = 0; n < 100 && boundaries < 0; n += kSanitized ? 2 : 1) {
        SCOPED_TRACE(std::string(action.name) + (kill ? ", killed" : ", power cut") + " after " +
                     std::to_string(n) + " calls");
        FakeFileSystem fs;
        GameHarness game;
        game.fileSystem = &fs;
        fs.CreateDirectories(game.DataDir());
        fs.SetFile(game.SavePath(), Record(kGems));
        fs.SetFile(game.DataDir() + "/preferences.json", CountingDownPrefs());
        LaunchWithFixtures(game);
        ASSERT_EQ(Read(fs, game.DataDir()), seeded);
        kill ? fs.CrashAfterCalls(n) : fs.CutAfterCalls(n);
        std::string message;
        const bool done = action.act(*GoalsManager::Instance, message);
        if (!fs.IsDown()) {
          EXPECT_TRUE(done) << message;
          boundaries = n;
        }
        game.Kill();
        fs.Restart();
        if (!kill) fs.PowerCut();

        const Seen seen = Read(fs, game.DataDir());
        const bool made = seen == action.made;
        EXPECT_TRUE(made || seen == seeded) << ::testing::PrintToString(seen);
        // The next launch plays on what it found; what was not made can be made once.
        LaunchWithFixtures(game);
        EXPECT_EQ(EconomyManager::Instance->currentGems, seen.gems);
        if (!made) {
          EXPECT_TRUE(action.act(*GoalsManager::Instance, message)) << message;
        }
        EXPECT_FALSE(action.act(*GoalsManager::Instance, message)) << "made twice";
        game.Kill();
        EXPECT_EQ(Read(fs, game.DataDir()), action.made);
      }
      EXPECT_GT(boundaries, 10) << action.name << ": the boundaries reach past every file of the change";
      std::printf("%s, %s: %d call boundaries\n", action.name, kill ? "killed" : "power cut", boundaries);
    }
}

// [SECTION] The goals file

int CopiesAside(const GameHarness& game) {
  int copies = 0;
  for (const auto& entry : std::filesystem::directory_iterator(game.DataDir()))
    copies += entry.path().filename().string().rfind("goals.json.corrupt-", 0) == 0;
  return copies;
}

// A damaged field falls back on its own, the rest is kept, the file as it was is kept aside,
// and the next write is whole again.
TEST(Goals, ADamagedFileKeepsWhatReadsAndIsKeptAside) {
  struct Case {
    const char* name;
    std::string file;
    std::function<void(const GoalsState&)> expect;
  };
  const Case cases[] = {
      // More than the game ever writes there: damage too, not a file to stay locked out of.
      {"larger than the game allows",
       R"({"claimed":["sales-10"],"pad":")" + std::string(GoalsManager::kMaxFileBytes, 'x') + "\"}",
       [](const GoalsState& s) { EXPECT_TRUE(s.claimed.empty()); }},
      {"not JSON", "{\"claimed\": [",
       [](const GoalsState& s) {
         EXPECT_TRUE(s.claimed.empty());
         EXPECT_EQ(s.boostTaps, 0);
       }},
      {"a count that is text and a claim that is a number",
       R"({"claimed":["two-printers",5],"boostTaps":"many","bought":{"warp":2},"goldenPrizes":4})",
       [](const GoalsState& s) {
         EXPECT_EQ(s.claimed, std::set<std::string>{"two-printers"});
         EXPECT_EQ(s.boostTaps, 0);
         EXPECT_EQ(s.bought.at("warp"), 2);
         EXPECT_EQ(s.goldenPrizes, 4);
       }},
      {"a turbo of no sense and a negative count",
       R"({"turboSeconds":1e300,"turboFactor":0.5,"dailyClaims":-3,"streak":2})",
       [](const GoalsState& s) {
         EXPECT_EQ(s.turboSeconds, 0.0);
         EXPECT_EQ(s.turboFactor, 1.0f);
         EXPECT_EQ(s.dailyClaims, 0);
         EXPECT_EQ(s.streak, 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    game.WriteFile("LocalFileName", Record(kGems));
    game.WriteFile(GoalsManager::kFileName, c.file);
    LaunchWithFixtures(game);
    c.expect(GoalsManager::Instance->State());
    EXPECT_EQ(CopiesAside(game), 1);
    game.Relaunch(1);
    int damaged = -1;
    GoalsState::FromJson(nlohmann::json::parse(game.ReadFile(GoalsManager::kFileName), nullptr, false),
                         damaged);
    EXPECT_EQ(damaged, 0) << "written whole";
    EXPECT_EQ(CopiesAside(game), 1) << "and kept aside once";
  }
}

// A file that exists but cannot be read now may be whole: it is left as it is, and nothing is
// claimed or bought against it in this run. The same holds when the saved game itself could not
// be read, as for the rewards: gems paid into a game that is not saved would be lost.
TEST(Goals, NothingIsPaidAgainstFilesThatCouldNotBeRead) {
  struct Case {
    const char* file;  // the one whose every read fails
    std::string message;
  };
  const Case cases[] = {
      {GoalsManager::kFileName, GoalsManager::kUnreadableMessage},
      {"LocalFileName", "Not this time: the saved game could not be read. Restart the game."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FakeFileSystem fs;
    GameHarness game;
    game.fileSystem = &fs;
    fs.CreateDirectories(game.DataDir());
    fs.SetFile(game.SavePath(), Record(kGems));
    const std::string path = game.DataDir() + "/" + GoalsManager::kFileName;
    const std::string file = R"({"claimed":["full-throttle"],"boostTaps":40})";
    fs.SetFile(path, file);
    fs.FailAll(FakeFileSystem::Op::Read, EIO, c.file);
    LaunchWithFixtures(game);
    std::string message;
    EXPECT_FALSE(GoalsManager::Instance->Claim("two-printers", message));
    EXPECT_EQ(message, c.message);
    EXPECT_FALSE(GoalsManager::Instance->Buy("object", message));
    EXPECT_EQ(message, c.message);
    game.Run(GoalsManager::kWriteEverySeconds + 1);
    game.Relaunch(1);
    if (std::string(c.file) == GoalsManager::kFileName) {
      EXPECT_EQ(fs.Content(path), file) << "left as it was";
    }
    // Read again, the files count once more.
    fs.ClearFailures();
    game.Relaunch(1);
    UseFixtures();
    EXPECT_EQ(EconomyManager::Instance->currentGems, kGems);
    EXPECT_TRUE(GoalsManager::Instance->IsClaimed(*GoalsManager::Instance->FindMilestone("full-throttle")));
    EXPECT_EQ(GoalsManager::Instance->State().boostTaps, 40);
    EXPECT_TRUE(GoalsManager::Instance->Claim("two-printers", message)) << message;
  }
}

// [SECTION] What the milestones count

nlohmann::json Counts(GameHarness& game) { return game.State()["milestones"]["counts"]; }

// The windows a launch opens before the daily one (the time away paid) are put away.
void ShowDaily(GameHarness& game) {
  while (WindowsManager::Instance->IsAnyWindowOpen() && Windows(game).front() != "DailyReward")
    WindowsManager::Instance->OnWindowClose();
  ASSERT_EQ(Windows(game).front(), "DailyReward");
}

// Daily claims and golden prizes are seen in the marks the rewards store: a claim just before
// a kill is counted at the next launch, none twice; a missed day ends the run of days. The days
// of the calendar played are counted once each.
TEST(Goals, RewardClaimsAreCountedOnceAcrossKillsAndTheRunOfDaysFollowsTheCycle) {
  GameHarness game;
  game.Launch();
  ASSERT_GT(game.State()["dailyReward"]["available"].get<int>(), 0);
  game.Tap(TilePath(0));
  game.Run(GoalsManager::kObserveSeconds + 0.1);
  EXPECT_EQ(Counts(game)["dailyClaims"], 1);
  game.Kill();  // before the goals file was written
  game.Launch();
  EXPECT_EQ(Counts(game)["dailyClaims"], 1);
  EXPECT_EQ(Counts(game)["streak"], 1);
  EXPECT_EQ(Counts(game)["daysPlayed"], 1) << "a second launch the same day";

  // The next day, and the day after: a run of three. Then a day missed.
  for (const int day : {2, 3}) {
    game.Relaunch(24 * 3600.0 + 60);
    ShowDaily(game);
    game.Tap(TilePath(day - 1));
    game.Run(GoalsManager::kObserveSeconds + 0.1);
    EXPECT_EQ(Counts(game)["streak"], day);
  }
  game.Relaunch(2 * 24 * 3600.0 + 60);
  ShowDaily(game);
  game.Tap(TilePath(0));
  game.Run(GoalsManager::kObserveSeconds + 0.1);
  EXPECT_EQ(Counts(game)["dailyClaims"], 4);
  EXPECT_EQ(Counts(game)["streak"], 1);
  EXPECT_EQ(Counts(game)["bestStreak"], 3);
  EXPECT_EQ(Counts(game)["daysPlayed"], 4) << "days of the calendar with the game in front";

  // A new game's first golden prize, opened, is one prize.
  EXPECT_EQ(Counts(game)["goldenPrizes"], 0);
  game.Relaunch(60);
  while (WindowsManager::Instance->IsAnyWindowOpen()) WindowsManager::Instance->OnWindowClose();
  GoldenPrinterManager::Instance->StartTimer(0.001);
  game.Run(5);
  game.Tap(kGoldenButton);
  game.Tap(kClaim);
  game.Run(GoalsManager::kObserveSeconds + 0.1);
  EXPECT_EQ(Counts(game)["goldenPrizes"], 1);
  game.Relaunch(60);
  EXPECT_EQ(Counts(game)["goldenPrizes"], 1);
}

// A clock moved back and forward again counts no day twice: only a day after the last one
// counted is new. A last day far ahead (a clock once set years on) gives way to today.
TEST(Goals, EachDayPlayedCountsOnceWhateverTheClockDoes) {
  constexpr double kDay = 24 * 3600.0;
  GameHarness game;
  const auto launchAfter = [&](double seconds) {
    game.Relaunch(seconds);
    game.Run(GoalsManager::kObserveSeconds + 0.1);
    return Counts(game)["daysPlayed"].get<int>();
  };
  EXPECT_EQ(launchAfter(0), 1);
  EXPECT_EQ(launchAfter(3 * kDay), 2);
  for (int trip = 0; trip < 3; ++trip) {
    SCOPED_TRACE(trip);
    EXPECT_EQ(launchAfter(-3 * kDay), 2) << "back three days";
    EXPECT_EQ(launchAfter(-13 * 3600.0), 2) << "back another 13 hours";
    EXPECT_EQ(launchAfter(3 * kDay + 13 * 3600.0), 2) << "forward to the day counted";
  }
  EXPECT_EQ(launchAfter(kDay), 3) << "the next day";
  EXPECT_EQ(launchAfter(30 * 365 * kDay), 4) << "a clock set thirty years on";
  EXPECT_EQ(launchAfter(-30 * 365 * kDay), 5) << "and set right again";
  EXPECT_EQ(launchAfter(kDay), 6);
}

// A milestone seen reached stays claimable when what it counts falls back: the boost fades
// within seconds of its peak.
TEST(Goals, AMilestoneSeenReachedStaysClaimableWhenWhatItCountsFalls) {
  GameHarness game;
  game.WriteFile("LocalFileName", Record(kGems));
  LaunchWithFixtures(game);
  const auto claimable = [] {
    return GoalsManager::Instance->IsClaimable(*GoalsManager::Instance->FindMilestone("full-throttle"));
  };
  // Nine quick taps take the factor past 3 (each adds 0.3 while it is below 3).
  for (int tap = 0; tap < 9; ++tap) game.Tap("Canvas/Booster/Boost");
  game.Run(5);
  ASSERT_LT(SpeedBoosterButtonManager::Instance->currentSpeed, 1.01f);
  EXPECT_TRUE(claimable());
  game.Relaunch(60);
  UseFixtures();
  EXPECT_TRUE(claimable());
  EXPECT_EQ(Counts(game)["boostTaps"], 9);
  std::string message;
  EXPECT_TRUE(GoalsManager::Instance->Claim("full-throttle", message)) << message;
  EXPECT_FALSE(claimable());
}

// [SECTION] The shop, through its window

constexpr const char* kShop = "Canvas/Windows/GemShop/Panel";
std::string Buy(int item) { return std::string(kShop) + "/Items/Item" + std::to_string(item) + "/Buy"; }

nlohmann::json Shop(GameHarness& game) { return game.State()["gemShop"]; }

// Each item does what its row says; a price is spent only after the question is answered.
TEST(Goals, EachShopItemGivesWhatItsRowSaysAfterTheQuestion) {
  GameHarness game;
  game.WriteFile("LocalFileName", Record(kGems));
  game.WriteFile("preferences.json", CountingDownPrefs());
  LaunchWithFixtures(game);
  game.Tap("Canvas/SideBar/ShopButton");
  game.Run(0.1);

  // The question, and no for an answer: nothing is spent.
  game.Tap(Buy(1));
  EXPECT_EQ(Shop(game)["window"]["confirm"], "warp");
  game.Tap(std::string(kShop) + "/Confirm/Cancel");
  EXPECT_EQ(Shop(game)["window"]["confirm"], nullptr);
  EXPECT_EQ(EconomyManager::Instance->currentGems, kGems);

  const auto buy = [&](int item) {
    game.Tap(Buy(item));
    game.Tap(std::string(kShop) + "/Confirm/Buy");
  };
  // The time warp: two hours of the income as the model has it, at once.
  const double warp = income::IncomeOfSeconds(*GameManager::Instance, 2 * 3600.0);
  const double money = EconomyManager::Instance->currentMoney;
  buy(1);
  EXPECT_DOUBLE_EQ(EconomyManager::Instance->currentMoney, money + warp);
  EXPECT_EQ(EconomyManager::Instance->currentGems, kGems - kWarpPrice);
  // A merge object on the board.
  buy(2);
  EXPECT_EQ(game.State()["mergeObjects"], nlohmann::ordered_json({1}));
  // The turbo holds the booster at its factor for its minutes of play, and then lets go.
  buy(3);
  game.Run(1);
  EXPECT_FLOAT_EQ(SpeedBoosterButtonManager::Instance->currentSpeed, 2.0f);
  // The golden printer's prize, ready at once.
  buy(0);
  EXPECT_EQ(EconomyManager::Instance->currentGems, kGems - kWarpPrice - 5 - 6 - kGoldenPrice);
  game.Tap(std::string(kShop) + "/Close");
  game.Run(0.2);
  game.Tap(kGoldenButton);
  EXPECT_EQ(game.State()["goldenPrinter"]["claimLabel"], "Open");
  game.Tap(kClaim);
  EXPECT_EQ(game.State()["mergeObjects"].size(), 2u) << "the prize's object beside the bought one";

  // What is left of the turbo survives a relaunch; once used up, the boost rests again.
  game.Relaunch(3600);
  const double left = Shop(game)["turbo"]["secondsLeft"].get<double>();
  EXPECT_NEAR(left, 3 * 60.0 - 1.5, 1.0);
  game.Run(left + 1);
  EXPECT_EQ(Shop(game)["turbo"]["secondsLeft"], 0.0);
  game.Run(2);
  EXPECT_LE(SpeedBoosterButtonManager::Instance->currentSpeed, 1.0f);
  EXPECT_EQ(GoalsManager::Instance->State().shopPurchases, 4);
}

// A price the gems do not reach, and an item not for sale now, answer the tap with why.
TEST(Goals, ATapThatCannotBuyOrClaimSaysWhy) {
  GameHarness game;
  game.WriteFile("LocalFileName", Record(3));
  LaunchWithFixtures(game);
  game.Tap("Canvas/SideBar/ShopButton");
  game.Run(0.1);
  game.Tap(Buy(1));
  EXPECT_EQ(Shop(game)["window"]["status"], "Not enough gems: 8 more needed");
  EXPECT_EQ(Shop(game)["window"]["confirm"], nullptr);
  game.Tap(Buy(0));
  EXPECT_EQ(Shop(game)["window"]["status"], "Only while its timer runs");
  EXPECT_EQ(game.State()["sounds"]["refusal"], 2);
  game.Tap(std::string(kShop) + "/Close");

  // The milestones: the claimable one first, claimed by its button; the other one's grey
  // button says how far it stands.
  game.Tap("Canvas/SideBar/GoalsButton");
  const auto window = [&] { return game.State()["milestones"]["window"]; };
  EXPECT_EQ(window()["rows"], nlohmann::ordered_json({"two-printers", "full-throttle"}));
  game.Tap("Canvas/Windows/Milestones/Panel/Rows/Row0/Claim");
  EXPECT_EQ(EconomyManager::Instance->currentGems, 3 + kClaimGems);
  EXPECT_EQ(window()["status"], "Two printers: +7 gems");
  EXPECT_EQ(window()["rows"], nlohmann::ordered_json({"full-throttle", "two-printers"}))
      << "claimed ones go last";
  game.Tap("Canvas/Windows/Milestones/Panel/Rows/Row0/Claim");
  EXPECT_EQ(window()["status"], "Full throttle: ×1.0 / ×3 so far");
  game.Tap("Canvas/Windows/Milestones/Panel/Rows/Row1/Claim");
  EXPECT_EQ(window()["status"], "Two printers: already claimed");
  EXPECT_EQ(EconomyManager::Instance->currentGems, 3 + kClaimGems);
}

// The shipped rebuild milestone counts the workshops closed: out of reach in the first
// workshop, claimable as the next one opens, and its gems kept with the others.
TEST(Goals, ARebuildMilestoneIsClaimableAsTheNextWorkshopOpens) {
  GameValues values;
  values.upgradesLevels = {"Printing Speed:10", "Number Of Printers:8", "Profit:12"};
  values.currentCoins = 1e8;  // worth a first blueprint and more
  values.currentGems = kGems;
  GameHarness game;
  game.WriteFile("LocalFileName", values.ToJson().dump());
  game.Launch();
  while (WindowsManager::Instance->IsAnyWindowOpen()) WindowsManager::Instance->OnWindowClose();
  const auto first = [] {
    for (const MilestoneDefinition& m : GoalsManager::Instance->Milestones)
      if (m.kind == GoalKind::Rebuilds && m.target == 1) return m;
    return MilestoneDefinition{};
  };
  const MilestoneDefinition milestone = first();
  ASSERT_EQ(milestone.kind, GoalKind::Rebuilds) << "assets/game.json has a milestone for a first rebuild";
  game.Run(GoalsManager::kObserveSeconds + 0.1);
  EXPECT_FALSE(GoalsManager::Instance->IsClaimable(milestone));

  ASSERT_TRUE(WorkshopManager::Instance->Rebuild()) << WorkshopManager::Instance->message;
  game.Run(0.05);
  ASSERT_EQ(WorkshopManager::Instance->Rebuilds(), 1);
  EXPECT_TRUE(GoalsManager::Instance->IsClaimable(milestone));
  std::string message;
  ASSERT_TRUE(GoalsManager::Instance->Claim(milestone.id, message)) << message;
  EXPECT_EQ(EconomyManager::Instance->currentGems, kGems + milestone.gems);
  game.Relaunch(60);
  EXPECT_EQ(EconomyManager::Instance->currentGems, kGems + milestone.gems);
  EXPECT_FALSE(GoalsManager::Instance->IsClaimable(milestone)) << "claimed once";
}

}  // namespace
}  // namespace sh::test

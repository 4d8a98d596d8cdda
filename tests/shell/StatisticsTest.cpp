// The statistics of the real scene: what a stretch of play counts, the income of the last
// minute, the statistics window, the file that keeps them across launches, and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/EconomyManager.h"
#include "merge/ObjectMergerManager.h"
#include "platform/host/headless/HeadlessBackend.h"
#include "platform/storage/FakeFileSystem.h"
#include "platform/ui/Widgets.h"
#include "shell/StatisticsManager.h"
#include "shell/StatisticsWindowUI.h"
#include "shell/WindowsManager.h"
#include "support/GameHarness.h"

namespace sh {
namespace {

constexpr const char* kStats = "Canvas/Windows/Statistics/Panel/Body/";

void CloseWindows() {
  while (WindowsManager::Instance && WindowsManager::Instance->IsAnyWindowOpen())
    WindowsManager::Instance->OnWindowClose();
}

class Statistics : public ::testing::Test {
 protected:
  void Launch() {
    game.Launch();
    CloseWindows();
  }
  nlohmann::json Stats() { return game.State()["statistics"]; }
  std::string TextAt(const std::string& path) {
    const SceneObject* object = game.GetScene().Find(std::string(kStats) + path);
    EXPECT_NE(object, nullptr) << path;
    return object ? object->GetComponent<Text>()->text : "";
  }
  int CorruptCopies() {
    int copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(game.DataDir()))
      copies += entry.path().filename().string().rfind("statistics.json.corrupt-", 0) == 0;
    return copies;
  }

  test::GameHarness game;
};

TEST_F(Statistics, APlayCountsSalesPrintsMergesAndLevelUpsAndTheWindowShowsThem) {
  Launch();
  game.Run(60);
  const auto first = Stats();
  ASSERT_GT(first["sales"], 0);
  EXPECT_GE(first["printed"]["Cup"], first["sales"]);
  // Only sales have paid so far: the money earned is their sum, and each was the same.
  EXPECT_DOUBLE_EQ(first["moneyEarned"].get<double>(),
                   first["biggestSale"].get<double>() * first["sales"].get<double>());
  EXPECT_EQ(first["firstLaunch"], "2026-12-23T12:00:00");

  // The income is the last minute's sales per second.
  game.Run(60);
  const auto second = Stats();
  const double lastMinute = second["moneyEarned"].get<double>() - first["moneyEarned"].get<double>();
  EXPECT_NEAR(second["incomePerSecond"].get<double>(), lastMinute / 60.0,
              second["biggestSale"].get<double>() / 60.0);
  EXPECT_GT(second["incomePerSecond"].get<double>(), 0.0);

  // A level-up and a merge, as the player makes them.
  ASSERT_TRUE(game.GetScene().Find("Canvas/LevelBar/LevelUpButton")->ActiveInHierarchy());
  game.Tap("Canvas/LevelBar/LevelUpButton");
  CloseWindows();
  ObjectMergerManager::Instance->AddObject(1, false);
  ObjectMergerManager::Instance->AddObject(1, false);
  game.Tap("Canvas/BottomBar/MergeButton");
  game.Run(0.1);
  game.Drag("Canvas/Windows/MergeBoard/Panel/Slots/Slot0/Tile",
            "Canvas/Windows/MergeBoard/Panel/Slots/Slot1/Tile");
  CloseWindows();
  const auto third = Stats();
  EXPECT_EQ(third["levelUps"], 1);
  EXPECT_EQ(third["merges"], 1);
  EXPECT_GT(third["moneyEarned"].get<double>(), second["moneyEarned"].get<double>()) << "the level-up paid";

  game.Tap("Canvas/TopBar/SettingsButton");
  game.Tap("Canvas/Windows/Settings/Panel/Body/StatisticsButton");
  ASSERT_EQ(game.State()["windows"]["shown"], "Statistics");
  EXPECT_EQ(TextAt("Rows/Sales/Value"), std::to_string(third["sales"].get<int>()));
  EXPECT_EQ(TextAt("Rows/Merges/Value"), "1");
  EXPECT_EQ(TextAt("Rows/LevelUps/Value"), "1");
  EXPECT_EQ(TextAt("Rows/TimePlayed/Value"), "2m 00s");
  const std::string since = TextAt("Rows/FirstLaunch/Value");
  EXPECT_NE(since.find("2026"), std::string::npos) << since;
  EXPECT_EQ(since.find(':'), std::string::npos) << "the day only: " << since;
  EXPECT_EQ(TextAt("Printed/Line0/Kind0/Name"), "Cup");
  EXPECT_EQ(TextAt("Printed/Line0/Kind0/Count"), std::to_string(third["printed"]["Cup"].get<int>()));
  EXPECT_EQ(TextAt("Printed/Line0/Kind1/Count"), "0");
}

TEST_F(Statistics, TheyOutliveARelaunchAndTheBackgroundIsNotPlayTime) {
  Launch();
  game.Run(30);
  game.Session().Background();
  game.Run(30);
  game.Session().Foreground();
  game.Run(0.1);
  const auto before = Stats();
  EXPECT_NEAR(before["secondsPlayed"].get<double>(), 30.1, 0.2);
  ASSERT_GT(before["sales"], 0);

  game.Relaunch(30);  // too short a time away for offline earnings
  CloseWindows();
  auto after = Stats();
  EXPECT_NEAR(after["secondsPlayed"].get<double>(), before["secondsPlayed"].get<double>(), 0.1);
  for (const char* key :
       {"sales", "moneyEarned", "biggestSale", "printed", "merges", "levelUps", "firstLaunch"})
    EXPECT_EQ(after[key], before[key]) << key;
  EXPECT_EQ(after["incomePerSecond"], 0.0) << "a new launch has sold nothing yet";

  // A kill loses at most the last few seconds of play time, never what was written.
  game.Run(StatisticsManager::kWriteEverySeconds + 1);
  const auto written = Stats();
  game.Kill();
  game.Launch();
  EXPECT_GE(Stats()["secondsPlayed"].get<double>(),
            written["secondsPlayed"].get<double>() - StatisticsManager::kWriteEverySeconds);
  EXPECT_EQ(CorruptCopies(), 0);
}

// Readable fields survive beside damaged ones; a file that is not a statistics record at all
// starts again from zero. Either way the file is kept aside first.
TEST_F(Statistics, ADamagedFileIsKeptAsideAndItsReadableFieldsStay) {
  game.WriteFile("statistics.json", R"({"sales":12,"merges":"many","levelUps":-2,"moneyEarned":340.5,
      "biggestSale":"big","printed":{"Cup":5,"Vase":-3,"Gear":2.5},"firstLaunch":"yesterday","secondsPlayed":90})");
  Launch();
  const auto stats = Stats();
  EXPECT_EQ(stats["sales"], 12);
  EXPECT_EQ(stats["merges"], 0);
  EXPECT_EQ(stats["levelUps"], 0);
  EXPECT_EQ(stats["moneyEarned"], 340.5);
  EXPECT_EQ(stats["biggestSale"], 0.0);
  EXPECT_EQ(stats["printed"], (nlohmann::json{{"Cup", 5}}));
  EXPECT_EQ(stats["firstLaunch"], "2026-12-23T12:00:00");
  EXPECT_EQ(CorruptCopies(), 1);
  game.Relaunch();
  EXPECT_EQ(Stats()["sales"], 12) << "the mended file was written back";
  EXPECT_EQ(CorruptCopies(), 1);
}

TEST_F(Statistics, AFileThatIsNoRecordStartsFromZero) {
  // A number beyond a double fails the whole parse, like a cut-off file.
  const std::string files[] = {R"({"sales":3,"merg)",
                               R"({"sales":3,"biggestSale":1e400})",
                               "[1,2,3]",
                               std::string(StatisticsManager::kMaxFileBytes + 1, ' '),
                               std::string(200, '[') + std::string(200, ']'),
                               std::string("\xff\xfe\x00", 3)};
  for (const std::string& content : files) {
    SCOPED_TRACE(content.substr(0, 20));
    test::GameHarness fresh;
    fresh.WriteFile("statistics.json", content);
    fresh.Launch();
    const auto stats = fresh.State()["statistics"];
    EXPECT_EQ(stats["sales"], 0);
    EXPECT_EQ(stats["firstLaunch"], "2026-12-23T12:00:00");
    int copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fresh.DataDir()))
      copies += entry.path().filename().string().rfind("statistics.json.corrupt-", 0) == 0;
    EXPECT_EQ(copies, 1);
  }
}

// A file that only cannot be read now (an I/O error) may be whole: the run counts in memory
// and never writes over it, and the next launch that reads it goes on from it.
TEST(StatisticsOnADevice, AFileThatCannotBeReadNowIsNeverOverwritten) {
  const std::string whole = R"({"sales":40,"moneyEarned":400.0,"firstLaunch":"2026-01-02T03:04:05"})";
  FakeFileSystem fs;
  fs.SetFile("/data/statistics.json", whole);
  fs.FailAll(FakeFileSystem::Op::Read, EIO, "statistics.json");
  HeadlessBackend backend;
  SessionOptions options;
  options.dataDir = "/data";
  options.fileSystem = &fs;
  options.now = DateTime::FromCivil({2026, 12, 23, 12, 0, 0});
  std::string error;
  auto session = GameSession::Create(options, backend, error);
  ASSERT_TRUE(session) << error;
  session->RunSeconds(StatisticsManager::kWriteEverySeconds * 2);
  session->Background();
  session->Quit();
  session.reset();
  EXPECT_EQ(fs.Content("/data/statistics.json"), whole);
  for (const std::string& file : fs.Files()) EXPECT_EQ(file.find("corrupt"), std::string::npos) << file;

  fs.ClearFailures();
  session = GameSession::Create(options, backend, error);
  ASSERT_TRUE(session) << error;
  session->Frame();
  const auto stats = session->State()["statistics"];
  EXPECT_EQ(stats["sales"], 40);
  EXPECT_EQ(stats["firstLaunch"], "2026-01-02T03:04:05");
}

TEST(StatisticsText, PlayTimeReadsInTheLargestUnits) {
  EXPECT_EQ(StatisticsWindowUI::PlayTime(0), "0m 00s");
  EXPECT_EQ(StatisticsWindowUI::PlayTime(309.9), "5m 09s");
  EXPECT_EQ(StatisticsWindowUI::PlayTime(4 * 3600 + 5 * 60 + 59), "4h 05m");
  EXPECT_EQ(StatisticsWindowUI::PlayTime(3 * 86400 + 4 * 3600 + 5 * 60), "3d 4h 05m");
  EXPECT_EQ(StatisticsWindowUI::PlayTime(-1), "0m 00s");
}

}  // namespace
}  // namespace sh

// The long game in the running game: a player who never rebuilds plays the game as it was; a
// rebuild through the window's two steps opens the next workshop with its blueprints and keeps
// what the player won, and is shown once; perks are bought only with blueprints and only when
// recorded; each perk changes what it says; workshop.json is read field by field.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/IncomeModel.h"
#include "core/LevelManager.h"
#include "merge/ObjectMergerManager.h"
#include "persistence/GameValues.h"
#include "platform/storage/FakeFileSystem.h"
#include "rewards/GoldenPrinterManager.h"
#include "rewards/OfflineEarningsUI.h"
#include "support/GameHarness.h"
#include "workshop/WorkshopManager.h"
#include "workshop/WorkshopState.h"

namespace sh {
namespace {

constexpr const char* kWorkshopBody = "Canvas/Windows/Workshop/Panel/Body/";

// A first workshop worth a hundred million: three blueprints (1M, 5M and 25M Cups).
std::string RichRecord(double coins = 1e8) {
  GameValues values;
  values.upgradesLevels = {"Printing Speed:10", "Number Of Printers:8", "Profit:12"};
  values.currentLevel = 20;
  values.currentCoins = coins;
  values.currentGems = 40;
  values.currentMergeObjects = {2, 1};
  values.currentMergeLevel = 2;
  return values.ToJson().dump();
}

std::string WorkshopStateFile(int workshop, int blueprints, const std::string& perks = "{}") {
  return "{\"workshop\":" + std::to_string(workshop) + ",\"blueprints\":" + std::to_string(blueprints) +
         ",\"perks\":" + perks + "}";
}

void CloseShownWindows(test::GameHarness& game) {
  for (int i = 0; i < 4 && !game.State()["windows"]["shown"].is_null(); ++i)
    game.Tap("Canvas/Windows/" + game.State()["windows"]["shown"].get<std::string>() + "/Panel/Close");
}

TEST(Workshop, APlayerWhoNeverRebuildsPlaysTheGameAsItWas) {
  test::GameHarness game;
  game.Launch();
  game.Run(60);
  EXPECT_EQ(GameManager::Instance->IncomeBonus, 1.0);
  EXPECT_EQ(GameManager::Instance->PriceScale, 1.0);
  EXPECT_FALSE(game.FileExists("workshop.json")) << "nothing is written for a player who never rebuilt";
  EXPECT_FALSE(game.GetScene().Find("Canvas/BottomBar/WorkshopButton")->ActiveSelf())
      << "the bar stays as it was until a first blueprint is in reach";
  const auto record = nlohmann::ordered_json::parse(game.ReadFile("LocalFileName"));
  EXPECT_EQ(record.size(), 8u);
  const auto state = game.State()["workshop"];
  EXPECT_EQ(state["workshop"], 1);
  EXPECT_EQ(state["canRebuild"], false);
}

TEST(Workshop, ARebuildThroughTheWindowOpensTheNextWorkshopWithItsBlueprintsAndKeepsWhatWasWon) {
  test::GameHarness game;
  game.WriteFile("LocalFileName", RichRecord());
  game.Launch();
  CloseShownWindows(game);
  ASSERT_TRUE(game.GetScene().Find("Canvas/BottomBar/WorkshopButton")->ActiveSelf());
  EXPECT_EQ(game.State()["workshop"]["blueprintsNow"], 3);
  game.Tap("Canvas/BottomBar/WorkshopButton");
  game.Tap(std::string(kWorkshopBody) + "Rebuild");
  // The first step only asks: nothing has changed yet.
  EXPECT_EQ(game.State()["windows"]["shown"], "CloseWorkshop");
  EXPECT_FALSE(game.FileExists("workshop.json"));
  game.Tap("Canvas/Windows/CloseWorkshop/Panel/Body/Buttons/Confirm");
  game.Run(0.5);

  const auto state = game.State();
  EXPECT_EQ(state["workshop"]["workshop"], 2);
  EXPECT_EQ(state["workshop"]["blueprints"], 3);
  EXPECT_EQ(state["windows"]["shown"], "NewWorkshop") << "the new workshop opens with its moment";
  EXPECT_EQ(WorkshopManager::Instance->Rebuilds(), 1);
  EXPECT_LT(state["money"].get<double>(), 1000);
  EXPECT_EQ(state["gems"], 40);
  EXPECT_EQ(state["playerLevel"], 1);
  EXPECT_EQ(state["mergeLevel"], 2);
  EXPECT_EQ(state["mergeObjects"], nlohmann::ordered_json::array({2, 1}));
  EXPECT_EQ(GameManager::Instance->SpawnedPrinters.size(), 1u);
  EXPECT_DOUBLE_EQ(GameManager::Instance->IncomeBonus, std::pow(1.5, 3));
  EXPECT_EQ(state["offlineEarnings"]["lastPaid"], 0) << "the moment of the rebuild is no time away";
  const auto saved = nlohmann::ordered_json::parse(game.ReadFile("LocalFileName"));
  EXPECT_EQ(saved.size(), 8u) << "the record keeps its eight keys";
  EXPECT_EQ(saved["upgradesLevels"].size(), 6u) << "a line for every upgrade: an empty list is a new game's";

  // A sale of the new workshop pays the bonus; a relaunch keeps it and shows no second opening.
  const double before = EconomyManager::Instance->currentMoney;
  game.Run(40);
  EXPECT_GT(EconomyManager::Instance->currentMoney, before);
  game.Relaunch(60);
  EXPECT_DOUBLE_EQ(GameManager::Instance->IncomeBonus, std::pow(1.5, 3));
  EXPECT_NE(game.State()["windows"]["shown"], "NewWorkshop");
  EXPECT_EQ(game.State()["workshop"]["rebuilds"], 1);
}

TEST(Workshop, AWorkshopThatReachesNoBlueprintCannotBeClosedAndATapThatBuysNothingSaysWhy) {
  test::GameHarness game;
  game.WriteFile("LocalFileName", RichRecord(2e6));
  game.WriteFile("workshop.json", WorkshopStateFile(2, 3));
  game.Launch();
  CloseShownWindows(game);
  game.Tap("Canvas/BottomBar/WorkshopButton");
  game.Tap(std::string(kWorkshopBody) + "Rebuild");
  EXPECT_EQ(game.State()["windows"]["shown"], "Workshop");
  EXPECT_NE(game.State()["toast"].get<std::string>().find("The next blueprint needs"), std::string::npos);
  EXPECT_EQ(game.State()["workshop"]["workshop"], 2);
  // A perk the blueprints do not pay for answers too, and buys nothing.
  game.Tap(std::string(kWorkshopBody) + "Perks/headStart/Buy");
  EXPECT_EQ(game.State()["toast"], "Head Start needs 4 blueprints, 3 to spend");
  EXPECT_EQ(game.State()["workshop"]["perks"]["headStart"], 0);
}

TEST(Workshop, PerksAreBoughtWithBlueprintsOnlyOnceRecorded) {
  FakeFileSystem fs;
  test::GameHarness game;
  game.fileSystem = &fs;
  fs.SetFile(game.DataDir() + "/LocalFileName", RichRecord(100));
  fs.SetFile(game.DataDir() + "/workshop.json", WorkshopStateFile(2, 3));
  game.Launch();
  WorkshopManager& workshop = *WorkshopManager::Instance;
  EXPECT_TRUE(workshop.BuyPerk(workshop::perk_ids::kNightShift));  // 1 blueprint
  EXPECT_FALSE(workshop.BuyPerk(workshop::perk_ids::kNightShift)) << "the second level costs 3, 2 are left";
  EXPECT_NE(workshop.message.find("needs 3 blueprints"), std::string::npos);
  // A perk the file cannot take is not bought.
  fs.FailAll(FakeFileSystem::Op::Rename, EIO, "workshop.json");
  EXPECT_FALSE(workshop.BuyPerk(workshop::perk_ids::kGoldenHours));
  EXPECT_EQ(workshop.PerkLevel(workshop::perk_ids::kGoldenHours), 0);
  fs.ClearFailures();
  EXPECT_TRUE(workshop.BuyPerk(workshop::perk_ids::kGoldenHours));
  const auto file = nlohmann::json::parse(*fs.Content(game.DataDir() + "/workshop.json"));
  EXPECT_EQ(file["perks"], nlohmann::json({{"goldenHours", 1}, {"nightShift", 1}}));
  EXPECT_EQ(workshop.Unspent(), 1);
  EXPECT_EQ(file["blueprints"], 3) << "spending takes nothing back from the bonus";
}

// Night Shift pays time away from what the workshop earns, and says how long it pays for;
// Golden Hours and Golden Twins change the golden printer's wait and prize.
TEST(Workshop, PerksChangeTimeAwayAndTheGoldenPrinter) {
  test::GameHarness game;
  game.WriteFile("LocalFileName", RichRecord(100));
  game.WriteFile("workshop.json",
                 WorkshopStateFile(2, 12, "{\"nightShift\": 1, \"goldenHours\": 2, \"goldenTwins\": 1}"));
  game.Launch();
  game.Run(5);
  const double income =
      income::IncomePerSecond(*GameManager::Instance, income::IncomeLevelsOf(*GameManager::Instance));
  game.Relaunch(5 * 3600);
  const auto away = game.State()["offlineEarnings"];
  // 25 % of the income for the five hours (8 hours at most); far above five minutes of Cups.
  EXPECT_NEAR(away["lastPaid"].get<double>(), 0.25 * income * 5 * 3600, 0.01 * income * 3600);
  EXPECT_NE(away["awayText"].get<std::string>().find("Maximum away time is 8h"), std::string::npos);
  EXPECT_DOUBLE_EQ(GoldenPrinterManager::Instance->PrizeHours, 5.5);
  const size_t objects = ObjectMergerManager::Instance->currentObjects.size();
  GoldenPrinterManager::Instance->OpenPrize();
  EXPECT_EQ(ObjectMergerManager::Instance->currentObjects.size(), objects + 2);
}

TEST(Workshop, TheStateFileIsReadFieldByFieldAndADamagedOneIsKeptAside) {
  test::GameHarness game;
  game.WriteFile("LocalFileName", RichRecord(100));
  game.WriteFile("workshop.json",
                 "{\"workshop\": 3, \"blueprints\": \"many\", \"perks\": {\"nightShift\": 1, \"laser\": 2}}");
  game.Launch();
  const auto state = game.State()["workshop"];
  EXPECT_EQ(state["workshop"], 3);
  EXPECT_EQ(state["blueprints"], 0);
  EXPECT_EQ(state["perks"]["nightShift"], 0) << "a perk that costs more than the blueprints was not bought";
  bool keptAside = false;
  for (const auto& entry : std::filesystem::directory_iterator(game.DataDir()))
    keptAside |= entry.path().filename().string().rfind("workshop.json.corrupt-", 0) == 0;
  EXPECT_TRUE(keptAside);
}

TEST(Workshop, AStateFileThatCannotBeReadIsLeftAloneAndNothingIsClosed) {
  FakeFileSystem fs;
  test::GameHarness game;
  game.fileSystem = &fs;
  fs.SetFile(game.DataDir() + "/LocalFileName", RichRecord());
  fs.SetFile(game.DataDir() + "/workshop.json", WorkshopStateFile(4, 9));
  fs.FailAll(FakeFileSystem::Op::Read, EIO, "workshop.json");
  game.Launch();
  EXPECT_EQ(game.State()["notice"], WorkshopManager::kUnreadableNotice);
  EXPECT_FALSE(WorkshopManager::Instance->Rebuild());
  EXPECT_FALSE(WorkshopManager::Instance->BuyPerk(workshop::perk_ids::kNightShift));
  fs.ClearFailures();
  EXPECT_EQ(*fs.Content(game.DataDir() + "/workshop.json"), WorkshopStateFile(4, 9));
}

}  // namespace
}  // namespace sh

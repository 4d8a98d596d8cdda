// What merging leads to and the moment it gets there, in the real scene: the board names the
// next object, what it sells for and the factor it brings; a merge that raises the merge level
// shows the income's jump over the board, then greets the printers once the board is closed,
// and leaves what every printer makes and earns exactly as merging always did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/IncomeModel.h"
#include "core/NumberSystem.h"
#include "merge/MergeLevelUpUI.h"
#include "merge/ObjectMergerManager.h"
#include "printing/PrinterController.h"
#include "shell/IncomeUI.h"
#include "shell/WindowsManager.h"
#include "support/GameHarness.h"

namespace sh {
namespace {

constexpr const char* kLevelUpBoard = "Canvas/Windows/MergeBoard/Panel";

std::string LevelUpTile(int slot) {
  return std::string(kLevelUpBoard) + "/Slots/Slot" + std::to_string(slot) + "/Tile";
}

class MergeLevelUp : public ::testing::Test {
 protected:
  void Launch(const std::vector<int>& objects, int mergeLevel) {
    const nlohmann::json record = {{"upgradesLevels", {"Number Of Printers:2", "Profit:5"}},
                                   {"currentMergeObjects", objects},
                                   {"currentMergeLevel", mergeLevel}};
    game.WriteFile("LocalFileName", record.dump());
    game.Launch();
    while (WindowsManager::Instance->IsAnyWindowOpen()) WindowsManager::Instance->OnWindowClose();
    game.Run(3);  // the printers at work
    game.Tap("Canvas/BottomBar/MergeButton");
    game.Run(0.1);
  }
  nlohmann::json Next() { return game.State()["mergeBoard"]["next"]; }
  nlohmann::json Banner() { return game.State()["mergeLevelUp"]; }
  double Income(int mergeLevel) {
    income::IncomeLevels levels = income::IncomeLevelsOf(*GameManager::Instance);
    levels.mergeLevel = mergeLevel;
    return income::IncomePerSecond(*GameManager::Instance, levels);
  }
  std::string Sells(int mergeLevel) {
    income::IncomeLevels levels = income::IncomeLevelsOf(*GameManager::Instance);
    levels.mergeLevel = mergeLevel;
    return "Sells for $" +
           NumberSystem::OutputTwoNumbers(income::SaleAmountAt(*GameManager::Instance, levels));
  }
  test::GameHarness game;
};

TEST_F(MergeLevelUp, ARiseShowsTheJumpThenGreetsThePrintersAndChangesNothingTheyMake) {
  Launch({1, 1}, 1);
  EXPECT_EQ(Next()["title"], "Next: Vase");
  EXPECT_EQ(Next()["detail"], Sells(2) + ", income ×4.5");
  EXPECT_EQ(Next()["recipe"], "Merge 2 × Cup");
  // What the printers hold now: the spec's rule is that they take the new object at their next
  // print, and the celebration must not move that.
  std::vector<const PrinterObject*> holding;
  for (SceneObject* printer : GameManager::Instance->SpawnedPrinters)
    holding.push_back(printer->GetComponentInChildren<PrinterController>()->CurrentObjectRef);

  game.Drag(LevelUpTile(0), LevelUpTile(1));
  ASSERT_EQ(ObjectMergerManager::Instance->currentLevel, 2);
  EXPECT_TRUE(Banner()["banner"]);
  EXPECT_EQ(Banner()["title"], "New object: Vase");
  EXPECT_EQ(Banner()["detail"], "Income " + IncomeUI::IncomeText(Income(1)) + " → " +
                                    IncomeUI::IncomeText(Income(2)) + " (×4.5)");
  EXPECT_EQ(Next()["title"], "Next: Chess Pawn");
  EXPECT_EQ(Next()["recipe"], "Merge 2 × Vase");
  for (size_t i = 0; i < holding.size(); ++i)
    EXPECT_EQ(GameManager::Instance->SpawnedPrinters[i]
                  ->GetComponentInChildren<PrinterController>()
                  ->CurrentObjectRef,
              holding[i]);

  // Behind the board the printers cannot be seen; they greet the object once it is closed.
  game.Run(0.5);
  EXPECT_TRUE(Banner()["burstsPending"]);
  EXPECT_EQ(Banner()["bursts"], 0);
  game.Tap(std::string(kLevelUpBoard) + "/Close");
  EXPECT_FALSE(Banner()["burstsPending"]);
  EXPECT_GE(Banner()["bursts"].get<int>(), 1) << "at least the printer in view";
  game.Run(MergeLevelUpUI::kBannerSeconds);
  EXPECT_FALSE(Banner()["banner"]);
  EXPECT_EQ(game.State()["income"]["text"], IncomeUI::IncomeText(Income(2)));
}

TEST_F(MergeLevelUp, AMergeBelowTheMergeLevelAndTheLastObjectRaiseNothing) {
  Launch({1, 1}, 2);
  game.Drag(LevelUpTile(0), LevelUpTile(1));
  EXPECT_EQ(game.State()["mergeObjects"], nlohmann::ordered_json({2}));
  EXPECT_FALSE(Banner()["banner"]);
  EXPECT_FALSE(Banner()["burstsPending"]);

  // A saved merge level past the catalogue stands at its last object, which has nothing after it.
  game.Kill();
  Launch({}, 99);
  const int last = ObjectMergerManager::Instance->GetMaxLevel();
  EXPECT_EQ(Next()["title"],
            GameManager::Instance->GetObjectByIndex(last - 1)->ObjectName + ": the finest object");
  EXPECT_EQ(Next()["detail"], Sells(last));
}

}  // namespace
}  // namespace sh

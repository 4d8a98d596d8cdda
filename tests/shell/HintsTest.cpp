// The first-time hints of the real scene, played through as a new player would, and the
// printer dots above the action bar.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/EconomyManager.h"
#include "merge/ObjectMergerManager.h"
#include "platform/storage/PreferenceStore.h"
#include "shell/WindowsManager.h"
#include "support/GameHarness.h"

namespace sh {
namespace {

void CloseWindows() {
  while (WindowsManager::Instance && WindowsManager::Instance->IsAnyWindowOpen())
    WindowsManager::Instance->OnWindowClose();
}

class Hints : public ::testing::Test {
 protected:
  nlohmann::json Visible() { return game.State()["hints"]["visible"]; }
  // False for a missing object as well as a hidden one, so a check that a bubble is gone means
  // little unless the same path was first seen shown.
  bool BubbleShown(const std::string& path) {
    const SceneObject* bubble = game.GetScene().Find(path);
    return bubble && bubble->ActiveInHierarchy();
  }
  // Every hint as "id:shown,done", in order.
  std::string Record() {
    std::string record;
    const auto state = game.State();
    for (const auto& hint : state["hints"]["hints"])
      record += hint["id"].get<std::string>() + ":" + (hint["shown"] ? "s" : "-") +
                (hint["done"] ? "d" : "-") + " ";
    return record;
  }

  test::GameHarness game;
};

// A hint gives way here when its own action is done: the test boosts, claims the golden prize,
// opens the upgrades and merges, in that order.
TEST_F(Hints, ANewGameShowsEachInTurnUntilItsActionIsDone) {
  game.Launch();
  game.Run(0.1);
  EXPECT_EQ(Visible(), nullptr) << "the daily window covers the workshop";
  CloseWindows();
  game.Run(0.1);
  EXPECT_EQ(Visible(), "boost");
  EXPECT_TRUE(BubbleShown("Canvas/Hints/Boost"));
  game.Tap("Canvas/Booster/Boost");
  game.Run(0.1);
  EXPECT_FALSE(BubbleShown("Canvas/Hints/Boost"));

  // The first golden-printer prize is ready seconds into a new game.
  game.Run(5);
  EXPECT_EQ(Visible(), "golden");
  game.Tap("Canvas/BottomBar/GoldenPrinterButton");
  game.Tap("Canvas/Windows/GoldenPrinter/Panel/Body/Claim");
  CloseWindows();
  EconomyManager::Instance->AddMoney(1000, false);
  game.Run(0.1);
  EXPECT_EQ(Visible(), "upgrades");
  game.Tap("Canvas/BottomBar/UpgradesButton");
  CloseWindows();

  // The merge hint waits for twins on an open board, and shows over it.
  ObjectMergerManager::Instance->currentObjects.clear();
  // Objects 1, 2 and later another 1 fill slots 0 to 2, so the twins joined by the drag below sit
  // in slots 0 and 2. With just 1 and 2 there is no pair and no hint.
  ObjectMergerManager::Instance->AddObject(1, false);
  ObjectMergerManager::Instance->AddObject(2, false);
  game.Tap("Canvas/BottomBar/MergeButton");
  game.Run(0.1);
  EXPECT_EQ(Visible(), nullptr) << "no twins";
  CloseWindows();
  ObjectMergerManager::Instance->AddObject(1, false);
  game.Tap("Canvas/BottomBar/MergeButton");
  game.Run(0.1);
  EXPECT_EQ(Visible(), "merge");
  EXPECT_TRUE(BubbleShown("Canvas/Windows/MergeHint"));
  game.Drag("Canvas/Windows/MergeBoard/Panel/Slots/Slot0/Tile",
            "Canvas/Windows/MergeBoard/Panel/Slots/Slot2/Tile");
  game.Run(0.1);
  EXPECT_EQ(Visible(), nullptr);
  // The record lists upgrades before golden although golden was shown first: its order is fixed,
  // not the order of showing.
  EXPECT_EQ(Record(), "boost:sd upgrades:sd golden:sd merge:sd ");

  game.Relaunch(60);
  CloseWindows();
  game.Run(10);
  EXPECT_EQ(Visible(), nullptr);
  EXPECT_EQ(Record(), "boost:sd upgrades:sd golden:sd merge:sd ");
}

TEST_F(Hints, AHintShownOnceDoesNotComeBackAndADamagedOneShowsAgain) {
  game.Launch();
  CloseWindows();
  game.Run(0.1);
  ASSERT_EQ(Visible(), "boost");
  // Boost was shown but never acted on, so its record reads s-. Being shown is enough to keep it
  // from returning, and golden comes next.
  game.Relaunch(60);
  CloseWindows();
  game.Run(10);
  EXPECT_EQ(Visible(), "golden") << "the boost hint was shown in the last launch";
  EXPECT_EQ(Record(), "boost:s- upgrades:-- golden:s- merge:-- ");

  // Spoils both stored marks, one with text and one with 99. A damaged mark does not count as
  // shown, so boost returns after the relaunch.
  game.Session().Prefs().SetString("Hint.boost", "seen");
  game.Session().Prefs().SetInt("Hint.golden", 99);
  game.Relaunch(60);
  CloseWindows();
  game.Run(0.1);
  EXPECT_EQ(Visible(), "boost");
}

TEST_F(Hints, AGameAlreadyUnderWayShowsNone) {
  // An upgrade level and coins in the save mean a game in progress; the hints then switch off and
  // HintsEnabled is stored as 0.
  game.WriteFile("LocalFileName", R"({"upgradesLevels":["Profit:3"],"currentCoins":5000.0})");
  game.Launch();
  CloseWindows();
  game.Run(10);
  EXPECT_EQ(Visible(), nullptr);
  EXPECT_EQ(game.State()["hints"]["enabled"], false);
  EXPECT_EQ(game.State()["prefs"]["HintsEnabled"], 0);
}

TEST(PrinterDots, ShowWhichPrinterTheCameraFaces) {
  test::GameHarness game;
  game.Launch();
  CloseWindows();
  game.Run(0.1);
  // Converting to plain json compares by key and value, so the order of the fields in the state
  // doesn't matter.
  EXPECT_EQ(nlohmann::json(game.State()["printerDots"]),
            (nlohmann::json{{"shown", false}, {"count", 1}, {"current", 0}}));

  EconomyManager::Instance->AddMoney(1e6, false);
  game.Tap("Canvas/BottomBar/UpgradesButton");
  game.Tap("Canvas/Windows/Upgrades/Panel/Tabs/Tab1");
  // Starting from one printer, three purchases make four, so the last dot is Dot3.
  for (int i = 0; i < 3; ++i) game.Tap("Canvas/Windows/Upgrades/Panel/Content1/Rows/Row1/Buy");
  CloseWindows();
  game.Run(0.1);
  auto dots = game.State()["printerDots"];
  EXPECT_EQ(nlohmann::json(dots), (nlohmann::json{{"shown", true}, {"count", 4}, {"current", 0}}));
  EXPECT_TRUE(game.GetScene().Find("Canvas/PrinterDots/Dot3"));

  // Each swipe moves the view along the row; the lit dot is the printer nearest the camera.
  for (int swipe = 0; swipe < 6; ++swipe) {
    game.Session().Swipe(-180.0f);
    game.Run(0.1);
    const auto state = game.State();
    const double x = state["camera"]["x"];
    // Works out the expected dot from the printers' own positions, independently of the dots. The
    // strict comparison keeps the lower index on a tie.
    int nearest = 0;
    for (int i = 0; i < 4; ++i)
      if (std::abs(state["printers"][i]["x"].get<double>() - x) <
          std::abs(state["printers"][nearest]["x"].get<double>() - x))
        nearest = i;
    EXPECT_EQ(state["printerDots"]["current"], nearest) << "camera at " << x;
  }
  EXPECT_EQ(game.State()["printerDots"]["current"], 3) << "the swipes reach the end of the row";
}

}  // namespace
}  // namespace sh

/*
 * Checks how GameManager turns upgrade records into game values, and how those records travel to
 * and from the "Name:level" lines of a save. Most tests set CurrentLevel on a record directly and
 * read the result back, without starting the scene. The printer test does start it, since Start
 * spawns the first row and the level-up event extends it. The last test runs a whole GameHarness
 * session through background, foreground and quit, and compares the stored leaving time with the
 * session's clock.
 */
#include <gtest/gtest.h>

#include "core/CoreScene.h"
#include "platform/engine/DebugLog.h"
#include "platform/services/Clock.h"
#include "platform/storage/PreferenceStore.h"
#include "support/GameHarness.h"

namespace sh::test {
namespace {

TEST(GameManager, LookupsFindTheFirstRecordOfAnExactName) {
  CoreScene core;
  // A second "Profit" in the other category: lookups and reading reach the first only.
  core.game->UpgradesCategories[0].Category_Items.push_back(
      core.game->UpgradesCategories[1].Category_Items[0]);
  // The copy gets a level of its own so that the lookup shows which of the two records it found.
  core.game->UpgradesCategories[0].Category_Items.back().CurrentLevel = 9;
  EXPECT_EQ(core.game->GetPrinterUpgradeByName("Profit")->CurrentLevel, 9);
  EXPECT_EQ(core.game->GetPrinterUpgradeByName("profit"), nullptr);
  EXPECT_EQ(core.game->GetAvailableObjectByName("Vase")->ObjectPrice, 45);
  EXPECT_EQ(core.game->GetAvailableObjectByName("vase"), nullptr);
  EXPECT_EQ(core.game->GetObjectPriceByName("Chess Pawn"), 200);
  EXPECT_EQ(core.game->GetObjectByIndex(1)->ObjectName, "Vase");
  // Indexes count from 0 and the scene has three objects, so 3 is the first one past the end;
  // either side of the range gives null.
  EXPECT_EQ(core.game->GetObjectByIndex(3), nullptr);
  EXPECT_EQ(core.game->GetObjectByIndex(-1), nullptr);

  core.game->SetUpgradesLevelsForSave({"Profit:4"});
  EXPECT_EQ(core.game->UpgradesCategories[0].Category_Items.back().CurrentLevel, 4);
  EXPECT_EQ(core.game->UpgradesCategories[1].Category_Items[0].CurrentLevel, 1);
  // Writing gives a line for each record.
  EXPECT_EQ(core.game->GetUpgradesLevelsForSave().size(), 7u);
}

TEST(GameManager, IconsAreCoinForCoinAndGemForAnythingElse) {
  CoreScene core;
  auto coin = std::make_shared<Picture>();
  auto gem = std::make_shared<Picture>();
  // The order matters: the coin picture is entry 0 and the gem picture entry 1.
  core.game->Icons = {coin, gem};
  EXPECT_EQ(core.game->GetIcon("Coin"), coin);
  // The match is exact, case included, so "coin" and "Coins" get the gem, and so does an empty
  // name.
  for (const char* other : {"Gem", "coin", "", "Coins"}) EXPECT_EQ(core.game->GetIcon(other), gem) << other;
}

TEST(GameManager, WhatTheUpgradeLevelsGive) {
  CoreScene core;
  const std::vector<Color>& colors = core.game->ObjectsColors;
  struct ColorCase {
    int level;
    size_t entry;
  };
  // Each colour serves two levels; a level beyond the table keeps the last colour.
  for (const ColorCase c : {ColorCase{0, 0}, {1, 0}, {2, 1}, {3, 1}, {5, 2}, {7, 3}, {40, 3}}) {
    // The entry is the level halved and rounded down: 5 gives 2 and 7 gives 3. Level 40 would give
    // 20 and is held at 3, the last entry.
    core.Upgrade("Filament Type").CurrentLevel = c.level;
    EXPECT_EQ(core.game->GetCurrentObjectColor(), colors[c.entry]) << "Filament Type " << c.level;
  }
  struct SaleCase {
    int level;
    float seconds;
  };
  // Each level takes one second off 20, so level 5 leaves 15. Level 20 reaches 0, and 25 stays
  // there instead of going negative.
  for (const SaleCase c : {SaleCase{0, 20}, {5, 15}, {20, 0}, {25, 0}}) {
    core.Upgrade("Speed Of Sale").CurrentLevel = c.level;
    EXPECT_EQ(core.game->GetSpeedSaleTime(), c.seconds) << "Speed Of Sale " << c.level;
  }
  // The line runs from 5 at level 0 to 15 at level 10, so the level itself is the point at which
  // the curve is read.
  core.game->PrintingSpeed = Curve::Linear(0, 5, 10, 15);
  core.Upgrade("Printing Speed").CurrentLevel = 10;
  EXPECT_EQ(core.game->GetPrintingSpeed(), 15);
  core.Upgrade("Filament Length").CurrentLevel = 7;
  EXPECT_EQ(core.game->GetCurrentFilamentCapacity(), 7);
  EXPECT_EQ(core.game->GetPrinterTime(), 60);

  // The merge level counts from 1, unlike GetObjectByIndex: level 1 is the Cup and level 3 the
  // Chess Pawn.
  core.merger->currentLevel = 3;
  EXPECT_EQ(core.game->GetCurrentObject(), "Chess Pawn");
  core.merger->currentLevel = 1;
  EXPECT_EQ(core.game->GetCurrentObject(), "Cup");
}

TEST(LevelLines, OneLinePerRecordInCategoryOrder) {
  CoreScene core;
  core.Upgrade("Printing Speed").CurrentLevel = 3;
  // Writing does not judge a level: -2 goes out as it stands, though reading skips a line with a
  // negative level.
  core.Upgrade("Speed Of Sale").CurrentLevel = -2;
  EXPECT_EQ(core.game->GetUpgradesLevelsForSave(),
            (std::vector<std::string>{"Printing Speed:3", "Filament Type:0", "Filament Length:3", "Profit:1",
                                      "Number Of Printers:1", "Speed Of Sale:-2"}));
}

TEST(LevelLines, ReadingAppliesEachSoundLineAndSkipsTheDamagedOnes) {
  CoreScene core;
  int events = 0;
  // Reading a save must not pass for a purchase: the level-up event is what adds a printer, so the
  // count has to stay 0.
  core.Upgrade("Profit").OnUpgradeLevelUp.AddListener([&] { ++events; });
  // The log is shared by the whole process, so lines left by earlier tests could satisfy the
  // checks below.
  DebugLog::Clear();
  // One bad line does not stop the ones after it. A level has to be digits from end to end, so
  // "two", " 3" and "3x" are skipped, and 99999999999 does not fit an int. The bare "Profit" has
  // no level to apply and leaves the 60 read earlier.
  core.game->SetUpgradesLevelsForSave({
      "Priting Speed:7",        // the old spelling
      "Profit:60",              // above the maximum of 50: kept as it is
      "Filament Type:151",      // beyond ten times the maximum: damaged
      "Filament Length:-1",     // damaged
      "Speed Of Sale:4:extra",  // further pieces are ignored
      "Laser:5",
      "Profit",
      "Number Of Printers:two",
      "Number Of Printers: 3",
      "Number Of Printers:3x",
      ":4",
      "",
      "Number Of Printers:99999999999",
  });
  EXPECT_EQ(core.Upgrade("Printing Speed").CurrentLevel, 7);
  EXPECT_EQ(core.Upgrade("Profit").CurrentLevel, 60);
  EXPECT_EQ(core.Upgrade("Filament Type").CurrentLevel, 0);
  EXPECT_EQ(core.Upgrade("Filament Length").CurrentLevel, 3);
  EXPECT_EQ(core.Upgrade("Speed Of Sale").CurrentLevel, 4);
  // Four lines name this upgrade and none is sound, so it keeps its starting level.
  EXPECT_EQ(core.Upgrade("Number Of Printers").CurrentLevel, 1);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(core.save->saveCount, 0);
  EXPECT_TRUE(DebugLog::Contains("Laser:5"));
  EXPECT_TRUE(DebugLog::Contains("Filament Type:151"));
  // The old spelling is never written.
  for (const std::string& line : core.game->GetUpgradesLevelsForSave())
    EXPECT_EQ(line.find("Priting"), std::string::npos);
}

TEST(LevelLines, AnEmptyListKeepsTheStartingLevels) {
  CoreScene core;
  const auto before = core.game->GetUpgradesLevelsForSave();
  // An empty list means nothing to apply; it does not reset the levels to 0.
  core.game->SetUpgradesLevelsForSave({});
  EXPECT_EQ(core.game->GetUpgradesLevelsForSave(), before);
}

TEST(Printers, StandThreeUnitsApartAndEachPurchaseAddsOne) {
  CoreScene core;
  // Set before Start, which spawns as many printers as the level says.
  core.Upgrade("Number Of Printers").CurrentLevel = 3;
  core.Start();
  ASSERT_EQ(core.game->SpawnedPrinters.size(), 3u);
  core.Upgrade("Number Of Printers").CurrentLevel = 4;
  // The event does the spawning, one printer for each call, so the level is raised first and the
  // event follows.
  core.Upgrade("Number Of Printers").OnUpgradeLevelUp.Invoke();
  ASSERT_EQ(core.game->SpawnedPrinters.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const SceneObject* printer = core.game->SpawnedPrinters[i];
    EXPECT_EQ(printer->Parent(), nullptr);
    // The printer at index i stands at x = 3 * i, so the purchased fourth one is at 9. With no
    // parent, nothing else shifts its position.
    EXPECT_EQ(printer->WorldPosition(), Vec3(3.0f * static_cast<float>(i), 0, 0));
    EXPECT_EQ(printer->ChildCount(), 2u);
  }
  // The other two reactions walk the row without adding to it.
  core.Upgrade("Filament Type").OnUpgradeLevelUp.Invoke();
  core.Upgrade("Printing Speed").OnUpgradeLevelUp.Invoke();
  EXPECT_EQ(core.game->SpawnedPrinters.size(), 4u);
}

TEST(TimeOfLeaving, IsStoredWhenGoingToTheBackgroundAndAtQuitButNotOnComingBack) {
  GameHarness h;
  h.Launch();
  PreferenceStore& prefs = h.Session().Prefs();
  h.Run(2);
  // Taken just before Background, as the stored text must be the moment of leaving.
  const std::string leaving = DateTimeText::Format(h.Session().Clock().Now());
  const int saves = h.State()["saves"];
  h.Session().Background();
  // Neither the pause hook nor the quit hook writes the saved record.
  EXPECT_EQ(h.State()["saves"], saves);
  EXPECT_EQ(prefs.GetString("LastTimeOnline"), leaving);
  // Puts time between leaving and coming back, so that a write in Foreground would show as a
  // different text.
  h.Run(5);
  h.Session().Foreground();
  EXPECT_EQ(prefs.GetString("LastTimeOnline"), leaving);
  h.Run(3);
  // Counted afresh, because the game may have saved while it ran; only a save made by Quit would
  // break the comparison.
  const int savesBeforeQuit = h.State()["saves"];
  h.Session().Quit();
  EXPECT_EQ(prefs.GetString("LastTimeOnline"), DateTimeText::Format(h.Session().Clock().Now()));
  EXPECT_EQ(h.State()["saves"], savesBeforeQuit);
}

}  // namespace
}  // namespace sh::test

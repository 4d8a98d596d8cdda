// The merge board of the real scene, played with the finger: tiles dragged onto tiles, empty
// slots and elsewhere; the layout at each opening; a board that outgrows its first page.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "merge/ObjectMergerManager.h"
#include "merge/ObjectMergerManagerUI.h"
#include "merge/ObjectMergerUI.h"
#include "persistence/SaveController.h"
#include "platform/ui/EventSystem.h"
#include "shell/ButtonAnimation.h"
#include "shell/WindowsManager.h"
#include "support/GameHarness.h"

namespace sh {
namespace {

constexpr const char* kBoard = "Canvas/Windows/MergeBoard";
constexpr const char* kOpenButton = "Canvas/BottomBar/MergeButton";
constexpr int kSlotsPerPage = 20;

std::string SlotPath(int i) { return std::string(kBoard) + "/Panel/Slots/Slot" + std::to_string(i); }
std::string TilePath(int i) { return SlotPath(i) + "/Tile"; }

// Inventory levels and the board's slots as the state dump shows them: a level, or null.
using Slots = std::vector<std::optional<int>>;

class MergeBoard : public ::testing::Test {
 protected:
  void Launch(const std::vector<int>& objects, int mergeLevel = 1) {
    nlohmann::json record = {{"musicVolume", 1.0},
                             {"vibration", true},
                             {"upgradesLevels", nlohmann::json::array()},
                             {"currentLevel", 1},
                             {"currentCoins", 0.0},
                             {"currentGems", 0},
                             {"currentMergeObjects", objects},
                             {"currentMergeLevel", mergeLevel}};
    game.WriteFile("LocalFileName", record.dump());
    game.Launch();
    while (WindowsManager::Instance->IsAnyWindowOpen()) WindowsManager::Instance->OnWindowClose();
  }
  void Open() {
    game.Tap(kOpenButton);
    ASSERT_EQ(game.State()["windows"]["shown"], "MergeBoard");
    game.Run(0.1);
  }
  void Close() { game.Tap(std::string(kBoard) + "/Panel/Close"); }

  // The first `count` slots of the board.
  Slots Board(size_t count = 8) {
    const auto tiles = game.State()["mergeBoard"]["tiles"];
    Slots shown;
    for (size_t i = 0; i < count && i < tiles.size(); ++i)
      shown.push_back(tiles[i].is_null() ? std::nullopt : std::optional<int>(tiles[i].get<int>()));
    return shown;
  }
  std::vector<int> Inventory() { return ObjectMergerManager::Instance->currentObjects; }
  int Saves() { return SaveController::Instance->saveCount; }
  nlohmann::json Saved() { return nlohmann::json::parse(game.ReadFile("LocalFileName")); }

  Vec2 Centre(const std::string& path) {
    ScreenRect rect;
    const SceneObject* object = game.GetScene().Find(path);
    EXPECT_TRUE(object && ui::GetScreenRect(*object, game.GetScene().GetInput().screenSize, rect)) << path;
    return rect.Center();
  }
  // One finger through the points, a few frames between each, then lifted at the last one.
  void Gesture(const std::vector<Vec2>& points) {
    Input& input = game.GetScene().GetInput();
    auto frame = [&](Vec2 at, TouchPhase phase) {
      input.touchCount = 1;
      input.touches[0].position = at;
      input.touches[0].phase = phase;
      game.Session().Frame();
    };
    frame(points.front(), TouchPhase::Began);
    for (size_t i = 1; i < points.size(); ++i)
      for (int step = 1; step <= 4; ++step)
        frame(points[i - 1] + (points[i] - points[i - 1]) * (step / 4.0f), TouchPhase::Moved);
    frame(points.back(), TouchPhase::Ended);
    input.touchCount = 0;
    game.Session().Frame();
  }

  test::GameHarness game;
};

TEST_F(MergeBoard, TwoLevelOneTilesBecomeOneLevelTwoTileAndRaiseWhatThePrintersPrint) {
  Launch({1, 1, 1});
  auto& pulse = *ObjectMergerManager::Instance->OpenObjectsButton;
  EXPECT_TRUE(pulse.GetCanPlay()) << "loaded objects wait behind the button";
  Open();
  EXPECT_FALSE(pulse.GetCanPlay());
  EXPECT_EQ(Board(4), (Slots{1, 1, 1, std::nullopt}));
  const int saves = Saves();

  game.Drag(TilePath(0), TilePath(1));
  EXPECT_EQ(Board(4), (Slots{std::nullopt, 2, 1, std::nullopt}));
  EXPECT_EQ(Inventory(), (std::vector<int>{1, 2}));
  EXPECT_EQ(ObjectMergerManager::Instance->currentLevel, 2);
  // One save for the new object, one for the risen merge level.
  EXPECT_EQ(Saves(), saves + 2);
  EXPECT_EQ(Saved()["currentMergeObjects"], nlohmann::json::array({1, 2}));
  EXPECT_EQ(Saved()["currentMergeLevel"], 2);
  EXPECT_TRUE(pulse.GetCanPlay());
  EXPECT_EQ(game.GetScene().Find(TilePath(0)), nullptr);

  const std::string second = GameManager::Instance->AvailableObjects[1].ObjectName;
  EXPECT_EQ(GameManager::Instance->GetCurrentObject(), second);
  Close();
  game.Run(30);
  const auto printers = game.State()["printers"];
  ASSERT_FALSE(printers.empty());
  for (const auto& printer : printers) EXPECT_EQ(printer["object"], second);
}

TEST_F(MergeBoard, MergingBelowTheMergeLevelKeepsIt) {
  Launch({2, 2}, 4);
  Open();
  game.Drag(TilePath(1), TilePath(0));
  EXPECT_EQ(Board(2), (Slots{3, std::nullopt}));
  EXPECT_EQ(Inventory(), std::vector<int>{3});
  EXPECT_EQ(ObjectMergerManager::Instance->currentLevel, 4);
}

struct DropCase {
  const char* name;
  std::vector<int> objects;
  int from;
  // Where the finger is lifted: a path, or a path and an offset from its centre in pixels.
  std::string to;
  Vec2 offset{0};
  Slots expected;
};

// Each of these leaves the inventory alone and saves nothing.
TEST_F(MergeBoard, DropsThatDoNotMerge) {
  const int top = 8;  // the catalogue's size: the highest level
  const std::string title = std::string(kBoard) + "/Panel/Title";
  const DropCase cases[] = {
      {"on a tile of another level", {1, 2, 1}, 0, TilePath(1), {}, {1, 2, 1, std::nullopt}},
      {"highest level on highest level",
       {top, top},
       0,
       TilePath(1),
       {},
       {top, top, std::nullopt, std::nullopt}},
      {"on an empty slot", {1, 2}, 0, SlotPath(3), {}, {std::nullopt, 2, std::nullopt, 1}},
      {"outside every slot", {1, 2}, 0, title, {}, {1, 2, std::nullopt, std::nullopt}},
      // The slot's rim beside the tile that lies in it: two tiles never share a slot.
      {"on the rim of a taken slot", {1, 2}, 0, SlotPath(1), {-90, -90}, {1, 2, std::nullopt, std::nullopt}},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    game.Kill();
    Launch(c.objects, top);
    Open();
    const int saves = Saves();
    Gesture({Centre(TilePath(c.from)), Centre(c.to) + c.offset});
    EXPECT_EQ(Board(4), c.expected);
    EXPECT_EQ(Inventory(), c.objects);
    EXPECT_EQ(Saves(), saves);
    // The tile is back to taking touches wherever it came to rest.
    for (int i = 0; i < 4; ++i) {
      if (!c.expected[static_cast<size_t>(i)]) continue;
      EXPECT_EQ(ui::Raycast(game.GetScene(), Centre(TilePath(i))), game.GetScene().Find(TilePath(i)));
    }
  }
}

TEST_F(MergeBoard, ADropOnItsOwnSlotReturnsTheTile) {
  Launch({1, 2});
  Open();
  const Vec2 home = Centre(TilePath(0));
  Gesture({home, home + Vec2(300, 200), home});
  EXPECT_EQ(Board(3), (Slots{1, 2, std::nullopt}));
  EXPECT_EQ(Centre(TilePath(0)), home);
}

TEST_F(MergeBoard, ReopeningLaysTheTilesOutAgainInInventoryOrder) {
  Launch({1, 2, 1, 3});
  Open();
  game.Drag(TilePath(1), SlotPath(6));
  game.Drag(TilePath(0), TilePath(2));
  EXPECT_EQ(Board(7), (Slots{std::nullopt, std::nullopt, 2, 3, std::nullopt, std::nullopt, 2}));
  EXPECT_EQ(Inventory(), (std::vector<int>{2, 3, 2}));
  Close();
  Open();
  EXPECT_EQ(Board(7), (Slots{2, 3, 2, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
}

// The back key can close the board under a dragging finger; the tile it left on the panel
// must not outlive the next opening.
TEST_F(MergeBoard, ABoardClosedMidDragOpensClean) {
  Launch({1, 2});
  Open();
  Input& input = game.GetScene().GetInput();
  const Vec2 from = Centre(TilePath(0));
  input.touchCount = 1;
  input.touches[0] = {from, Vec2(0), TouchPhase::Began};
  game.Session().Frame();
  input.touches[0] = {from + Vec2(200, 0), Vec2(200, 0), TouchPhase::Moved};
  game.Session().Frame();
  input.backPressed = true;
  game.Session().Frame();
  input.touches[0].phase = TouchPhase::Ended;
  game.Session().Frame();
  input.touchCount = 0;
  game.Session().Frame();
  ASSERT_TRUE(game.State()["windows"]["shown"].is_null());

  Open();
  EXPECT_EQ(Board(3), (Slots{1, 2, std::nullopt}));
  EXPECT_EQ(game.GetScene().FindObjectsOfType<ObjectMergerUI>().size(), 2u);
}

TEST_F(MergeBoard, MoreObjectsThanSlotsAreAllShownOnPagesMergedAndSaved) {
  std::vector<int> objects;
  for (int i = 0; i < 27; ++i) objects.push_back(1 + i % 3);
  objects.push_back(5);
  objects.push_back(5);
  Launch(objects, 5);
  Open();
  auto board = game.State()["mergeBoard"];
  EXPECT_EQ(board["pages"], 2);
  EXPECT_EQ(board["page"], 0);
  EXPECT_FALSE(game.GetScene().Find(SlotPath(20))->ActiveSelf());

  game.Tap(std::string(kBoard) + "/Panel/Footer/Pages/Next");
  EXPECT_EQ(game.State()["mergeBoard"]["page"], 1);
  EXPECT_FALSE(game.GetScene().Find(SlotPath(0))->ActiveSelf());
  // Every tile of the second page is on screen and under the finger.
  for (int i = 20; i < 29; ++i)
    EXPECT_EQ(ui::Raycast(game.GetScene(), Centre(TilePath(i))), game.GetScene().Find(TilePath(i))) << i;

  game.Drag(TilePath(27), TilePath(28));
  EXPECT_EQ(Inventory().size(), objects.size() - 1);
  EXPECT_EQ(Inventory().back(), 6);
  EXPECT_EQ(Saved()["currentMergeObjects"].size(), objects.size() - 1);
  EXPECT_EQ(ObjectMergerManager::Instance->currentLevel, 6);

  game.Tap(std::string(kBoard) + "/Panel/Footer/Pages/Previous");
  EXPECT_EQ(game.State()["mergeBoard"]["page"], 0);

  // Prizes keep coming; the board grows to hold them at the next opening, and a relaunch
  // brings every one back.
  Close();
  for (int i = 0; i < 20; ++i) ObjectMergerManager::Instance->AddObject(1, false);
  Open();
  EXPECT_EQ(game.State()["mergeBoard"]["pages"], 3);
  const std::vector<int> owned = Inventory();
  game.Relaunch();
  while (WindowsManager::Instance->IsAnyWindowOpen()) WindowsManager::Instance->OnWindowClose();
  EXPECT_EQ(Inventory(), owned);
  Open();
  const Slots shown = Board(owned.size());
  ASSERT_EQ(shown.size(), owned.size());
  for (size_t i = 0; i < owned.size(); ++i) EXPECT_EQ(shown[i], owned[i]) << i;
}

// Levels outside the catalogue have nothing to show or print.
TEST_F(MergeBoard, ASavedMergeLevelOrObjectOutsideTheCatalogueIsBroughtIntoRange) {
  const struct {
    int saved;
    int loaded;
  } levels[] = {{-3, 1}, {0, 1}, {5, 5}, {99, 8}};
  for (const auto& level : levels) {
    SCOPED_TRACE(level.saved);
    game.Kill();
    Launch({0, 2, 99, -1, 8}, level.saved);
    EXPECT_EQ(ObjectMergerManager::Instance->currentLevel, level.loaded);
    EXPECT_EQ(Inventory(), (std::vector<int>{2, 8}));
    Open();
    EXPECT_EQ(Board(3), (Slots{2, 8, std::nullopt}));
  }
}

}  // namespace
}  // namespace sh

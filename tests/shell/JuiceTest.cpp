// The game's answers that are only looks: the floating "+$" of a sale and the bursts of a
// purchase, a merge and a level-up. They show what the game did and change nothing of it;
// for a player who asked for reduced motion they stand still.
#include <gtest/gtest.h>

#include <string>

#include "core/EconomyManager.h"
#include "core/LevelManager.h"
#include "core/NumberSystem.h"
#include "merge/ObjectMergerManager.h"
#include "platform/ui/Widgets.h"
#include "shell/Burst.h"
#include "shell/ButtonAnimation.h"
#include "shell/SaleLabels.h"
#include "shell/ScalePop.h"
#include "shell/Shake.h"
#include "shell/WindowsManager.h"
#include "support/GameHarness.h"

namespace sh {
namespace {

void CloseLaunchWindows() {
  while (WindowsManager::Instance && WindowsManager::Instance->IsAnyWindowOpen())
    WindowsManager::Instance->OnWindowClose();
}

class Juice : public ::testing::Test {
 protected:
  void Launch(const std::string& save = "") {
    if (!save.empty()) game.WriteFile("LocalFileName", save);
    game.Launch();
    CloseLaunchWindows();
  }
  SceneObject& At(const std::string& path) {
    SceneObject* object = game.GetScene().Find(path);
    if (!object) throw std::runtime_error("nothing at " + path);
    return *object;
  }
  nlohmann::json Labels() { return game.State()["saleLabels"]; }
  SaleLabels& Layer() { return *game.GetScene().FindObjectOfType<SaleLabels>(); }

  test::GameHarness game;
};

// The first sale of a new game: the label says what the sale paid, starts at the crate,
// rises, and is gone after its time.
TEST_F(Juice, ASaleFloatsItsAmountUpFromTheCrate) {
  Launch();
  const double before = EconomyManager::Instance->currentMoney;
  double gained = 0;
  for (int step = 0; step < 1200 && gained == 0; ++step) {
    game.Run(0.05);
    gained = EconomyManager::Instance->currentMoney - before;
  }
  ASSERT_GT(gained, 0) << "no sale within a minute";
  ASSERT_EQ(Labels().size(), 1u);
  EXPECT_EQ(Labels()[0], "+$" + NumberSystem::OutputTwoNumbers(gained));

  SceneObject& label = *At("Canvas/SaleLabels").Children().front();
  const float startY = label.transform.localPosition.y;
  // Over the crate, right of the printer and in the middle band of the screen.
  const Vec2 canvas = Vec2(1080, 1920);
  EXPECT_GT(label.transform.localPosition.x, canvas.x * 0.5f);
  EXPECT_GT(startY, canvas.y * 0.25f);
  EXPECT_LT(startY, canvas.y * 0.75f);
  game.Run(SaleLabels::kSeconds * 0.5);
  EXPECT_LT(label.transform.localPosition.y, startY) << "rises";
  game.Run(SaleLabels::kSeconds);
  EXPECT_TRUE(Labels().empty());
}

TEST_F(Juice, SalesInTheSameMomentShareOneLabel) {
  Launch();
  const Vec3 crate(0.96f, 1.0f, 0.0f);
  Layer().OnSale(45, crate);
  Layer().OnSale(30, crate + Vec3(3, 0, 0));
  EXPECT_EQ(Labels(), nlohmann::json::array({"+$75"}));
  game.Run(SaleLabels::kSameMoment * 2);
  Layer().OnSale(1500, crate);
  EXPECT_EQ(Labels(), nlohmann::json::array({"+$75", "+$1.50K"}));
  // A crate the camera does not see shows nothing, and does not count as a moment.
  game.Run(SaleLabels::kSameMoment * 2);
  Layer().OnSale(10, crate + Vec3(300, 0, 0));
  EXPECT_EQ(Labels().size(), 2u);
}

TEST_F(Juice, APurchasePopsItsRowAndThrowsSparks) {
  Launch(R"({"currentCoins":1000})");
  game.Tap("Canvas/BottomBar/UpgradesButton");
  const std::string row = "Canvas/Windows/Upgrades/Panel/Content0/Rows/Row0";
  const size_t parts = At(row + "/Buy").Children().size();
  game.Tap(row + "/Buy");
  EXPECT_TRUE(At(row).GetComponent<ScalePop>()->IsPlaying());
  EXPECT_TRUE(At(row + "/Buy").GetComponent<Burst>()->IsPlaying());
  EXPECT_GT(At(row + "/Buy").Children().size(), parts) << "sparks beside the price";
  game.Run(1.0);
  EXPECT_FALSE(At(row + "/Buy").GetComponent<Burst>()->IsPlaying());
  EXPECT_EQ(At(row).transform.localScale, Vec3(1.0f));
  EXPECT_EQ(At(row + "/Buy").Children().size(), parts) << "only the price, the gain and the lock are left";
}

TEST_F(Juice, ALevelUpPopsTheBar) {
  Launch();
  game.Run(LevelManager::Instance->LevelFillTime.Evaluate(1.0f) + 0.5f);
  game.Tap("Canvas/LevelBar/LevelUpButton");
  ASSERT_EQ(LevelManager::Instance->CurrentLevel, 2);
  EXPECT_TRUE(At("Canvas/LevelBar/LevelInfo").GetComponent<ScalePop>()->IsPlaying());
  EXPECT_TRUE(At("Canvas/LevelBar/LevelInfo").GetComponent<Burst>()->IsPlaying());
}

TEST_F(Juice, AMergePopsTheNewTile) {
  nlohmann::json record = {{"upgradesLevels", {"Printing Speed:1"}}, {"currentMergeObjects", {1, 1}}};
  Launch(record.dump());
  game.Tap("Canvas/BottomBar/MergeButton");
  game.Run(0.1);
  const std::string slots = "Canvas/Windows/MergeBoard/Panel/Slots/";
  const Vec3 rest = At(slots + "Slot1/Tile").transform.localScale;
  game.Drag(slots + "Slot0/Tile", slots + "Slot1/Tile");
  ASSERT_EQ(game.State()["mergeObjects"], nlohmann::ordered_json::array({2}));
  SceneObject& tile = At(slots + "Slot1/Tile");
  EXPECT_TRUE(tile.GetComponent<ScalePop>()->IsPlaying());
  EXPECT_TRUE(tile.GetComponent<Burst>()->IsPlaying());
  game.Run(1.0);
  EXPECT_FALSE(tile.GetComponent<ScalePop>()->IsPlaying());
  EXPECT_EQ(tile.transform.localScale, rest);
}

// The same purchase, refusal, sale and waiting merge objects, with reduced motion on: what the
// game did still shows, nothing swells, shakes, throws sparks, rolls or pulses.
TEST_F(Juice, ReducedMotionKeepsTheAnswersAndStillsTheirMotion) {
  game.WriteFile("preferences.json", R"({"ints":{"SettingsReducedMotion":1}})");
  Launch(R"({"upgradesLevels":["Printing Speed:1"],"currentCoins":1000})");
  game.Tap("Canvas/BottomBar/UpgradesButton");
  const std::string row = "Canvas/Windows/Upgrades/Panel/Content0/Rows/Row0";
  game.Tap(row + "/Buy");
  EXPECT_EQ(game.State()["upgradeScreen"][0]["rows"][0]["level"], "Lvl 2");
  EXPECT_FALSE(At(row).GetComponent<ScalePop>()->IsPlaying());
  EXPECT_FALSE(At(row + "/Buy").GetComponent<Burst>()->IsPlaying());
  EconomyManager::Instance->RemoveMoney(EconomyManager::Instance->currentMoney);
  game.Run(0.1);
  game.Tap(row + "/Buy");
  EXPECT_FALSE(At(row + "/Buy/Price").GetComponent<Shake>()->IsPlaying());
  EXPECT_NE(game.State()["toast"], nullptr) << "the refusal still says why";
  CloseLaunchWindows();

  EconomyManager::Instance->AddMoney(2'500'000.0, false);
  EXPECT_EQ(At("Canvas/TopBar/Money/Text").GetComponent<Text>()->text, "2.50M") << "no roll";
  Layer().OnSale(45, Vec3(0.96f, 1.0f, 0.0f));
  SceneObject& label = *At("Canvas/SaleLabels").Children().back();
  const float startY = label.transform.localPosition.y;
  game.Run(SaleLabels::kSeconds * 0.5);
  EXPECT_EQ(label.transform.localPosition.y, startY) << "fades where it appeared";

  ObjectMergerManager::Instance->AddObject(1, false);
  game.Run(1.0);
  SceneObject& merge = At("Canvas/BottomBar/MergeButton");
  EXPECT_TRUE(merge.GetComponent<ButtonAnimation>()->GetCanPlay());
  EXPECT_EQ(merge.transform.localScale, Vec3(1.0f));
  EXPECT_TRUE(At("Canvas/BottomBar/MergeButton/StillCue").ActiveSelf()) << "a mark instead of the pulse";
}

}  // namespace
}  // namespace sh

/*
 * Checks the merger's object list, its merge level and the button pulse it drives, on a CoreScene
 * stepped by hand. The fixture wires a ButtonAnimation to the merger before the scene starts; the
 * tests then call the merger and read its state beside the pulse and the save counter. The last
 * tests step the animation itself.
 */
#include <gtest/gtest.h>

#include "core/CoreScene.h"
#include "platform/ui/Widgets.h"
#include "shell/ButtonAnimation.h"

namespace sh::test {
namespace {

class MergeInventory : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneObject& object = core.scene.CreateObject("OpenObjects");
    button = &object.AddComponent<Button>();
    pulse = &object.AddComponent<ButtonAnimation>();
    // The curve runs from 1 at t = 0 to 2 at t = 1, so the scale is simply 1 + t.
    pulse->PulseCurve = Curve::Linear(0, 1, 1, 2);
    core.merger->OpenObjectsButton = pulse;
    core.Start();
  }
  CoreScene core;
  Button* button = nullptr;
  ButtonAnimation* pulse = nullptr;
};

TEST_F(MergeInventory, TheLoadBuildsOneEntryPerCatalogueObject) {
  EXPECT_EQ(core.merger->GetMaxLevel(), 3);
  // Levels count from 1 and AvailableObjects from 0, so level 2 is index 1; 0 and 4 fall outside 1
  // to 3 and give null.
  EXPECT_EQ(core.merger->GetObjectIcon(2), core.game->AvailableObjects[1].ObjectIcon);
  EXPECT_EQ(core.merger->GetObjectIcon(0), nullptr);
  EXPECT_EQ(core.merger->GetObjectIcon(4), nullptr);
  // An empty saved list leaves the button still.
  EXPECT_FALSE(pulse->GetCanPlay());
}

TEST_F(MergeInventory, AddingPulsesTheButtonAndSavesUnlessRestoring) {
  core.merger->AddObject(1, true);
  EXPECT_TRUE(pulse->GetCanPlay());
  EXPECT_EQ(core.save->saveCount, 0);
  core.merger->AddObject(2, false);
  EXPECT_EQ(core.save->saveCount, 1);
  EXPECT_EQ(core.merger->GetAllCurrentObjects(), (std::vector<int>{1, 2}));

  // The tap on the button stops the pulse and puts the button back to its size.
  core.Ticks(10);
  // Without this check the one after the tap would also pass if the pulse had never moved the
  // scale.
  EXPECT_NE(pulse->Owner().transform.localScale, Vec3(1.0f));
  button->onClick.Invoke();
  EXPECT_FALSE(pulse->GetCanPlay());
  EXPECT_EQ(pulse->Owner().transform.localScale, Vec3(1.0f));
}

TEST_F(MergeInventory, RemovingTakesTheFirstEqualEntryAndKeepsTheOrder) {
  core.merger->currentObjects = {2, 1, 2, 3};
  // Index 0 goes, not index 2; taking the later 2 would leave {2, 1, 3}.
  core.merger->RemoveObject(2);
  EXPECT_EQ(core.merger->currentObjects, (std::vector<int>{1, 2, 3}));
  core.merger->RemoveObject(5);
  EXPECT_EQ(core.merger->currentObjects, (std::vector<int>{1, 2, 3}));
}

TEST_F(MergeInventory, TheMergeLevelRisesToTheMaximumAndSavesOnlyWhenItRises) {
  core.merger->IncreaseCurrentLevel();
  core.merger->IncreaseCurrentLevel();
  EXPECT_EQ(core.merger->GetCurrentLevel(), 3);
  EXPECT_EQ(core.save->saveCount, 2);
  core.merger->IncreaseCurrentLevel();
  EXPECT_EQ(core.merger->GetCurrentLevel(), 3);
  EXPECT_EQ(core.save->saveCount, 2);
}

TEST_F(MergeInventory, ASavedLevelIsHeldInsideTheCatalogue) {
  for (const auto& [saved, applied] : {std::pair{2, 2}, {3, 3}, {9, 3}, {0, 1}, {-4, 1}}) {
    core.merger->SetCurrentLevel(saved);
    EXPECT_EQ(core.merger->GetCurrentLevel(), applied) << "saved " << saved;
  }
}

TEST_F(MergeInventory, OnePulseFollowsTheCurveForOneAndAHalfSecondsThenRepeats) {
  pulse->SetCanPlay(true);
  core.Ticks(1);  // scale at t = 0, then t advances
  EXPECT_FLOAT_EQ(pulse->Owner().transform.localScale.x, 1.0f);
  core.Ticks(37);  // t = 37 steps of 0.02 / 1.5
  EXPECT_NEAR(pulse->Owner().transform.localScale.x, 1.0f + 37 * 0.02f / 1.5f, 1e-4);
  // At most four steps of about 0.0133 follow the rewind, so t is near 0.053.
  core.Ticks(42);  // t passed 1 on tick 76 or 77, and that tick only rewound
  EXPECT_LT(pulse->t, 0.1f);
  // Restarting a running pulse begins it again.
  pulse->SetCanPlay(true);
  EXPECT_EQ(pulse->t, 0.0f);
}

TEST(ButtonPulse, AButtonNeverSwitchedKeepsItsSetting) {
  CoreScene core;
  SceneObject& object = core.scene.CreateObject("Badge");
  ButtonAnimation& pulse = object.AddComponent<ButtonAnimation>();
  // Set directly, not through SetCanPlay, so the start itself must leave it alone.
  pulse.canPlay = true;
  pulse.PulseCurve = Curve::Constant(1.3f);
  core.Start();
  core.Ticks(3);
  EXPECT_TRUE(pulse.GetCanPlay());
  EXPECT_FLOAT_EQ(object.transform.localScale.y, 1.3f);
}

}  // namespace
}  // namespace sh::test

/*
 * Tests the speed factor that taps on a button raise and that time lowers again. The fixture wires
 * a button, a gauge image and the booster into a bare scene, then drives them by invoking onClick
 * and stepping frames of a fixed length. A further test checks what the static Instance and
 * CurrentFactor give once the scene is gone, and the last one repeats the tap and the decay in the
 * launched game.
 */
#include <gtest/gtest.h>

#include "platform/engine/Scene.h"
#include "platform/ui/Widgets.h"
#include "printing/SpeedBoosterButtonManager.h"
#include "support/GameHarness.h"

namespace sh {
namespace {

class SpeedBoosterTest : public ::testing::Test {
 protected:
  SpeedBoosterTest() {
    SceneObject& object = scene.CreateObject("Boost");
    button = &object.AddComponent<Button>();
    gauge = &scene.CreateObject("Gauge", &object).AddComponent<Image>();
    booster = &object.AddComponent<SpeedBoosterButtonManager>();
    booster->speedButton = button;
    booster->speedImage = gauge;
    // The button and the gauge must be assigned before this frame, since the start hooks run in
    // it.
    scene.Frame(0);  // start hooks
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) scene.Frame(Scene::kFixedStep);
  }

  Scene scene;
  Button* button;
  Image* gauge;
  SpeedBoosterButtonManager* booster;
};

TEST_F(SpeedBoosterTest, TapsAddUntilThreeAndTheFactorCanPassIt) {
  EXPECT_EQ(SpeedBoosterButtonManager::Instance, booster);
  struct Case {
    float before;
    float after;
  };
  // A tap adds 0.3 if the factor is below three beforehand; the sum is not capped. So 2.99 becomes
  // 3.29, while exactly 3.0 stays.
  const Case cases[] = {{1.0f, 1.3f}, {2.9f, 3.2f}, {3.2f, 3.2f}, {3.0f, 3.0f}, {2.99f, 3.29f}};
  for (const Case& c : cases) {
    booster->currentSpeed = c.before;
    button->onClick.Invoke();
    EXPECT_FLOAT_EQ(booster->currentSpeed, c.after) << "tap at " << c.before;
  }
}

TEST_F(SpeedBoosterTest, FactorSinksOnePerSecondAndComesToRestJustAtOrBelowOne) {
  EXPECT_EQ(booster->currentSpeed, 1.0f);
  Ticks(50);
  EXPECT_EQ(booster->currentSpeed, 1.0f) << "no taps, no change";
  EXPECT_EQ(gauge->fillAmount, 0.0f);

  booster->currentSpeed = 3.0f;
  Ticks(1);
  // One tick takes 0.02 off the factor, and the gauge shows half of what lies above one: (2.98 -
  // 1) * 0.5 = 0.99.
  EXPECT_NEAR(gauge->fillAmount, (2.98f - 1.0f) * 0.5f, 1e-5f);
  Ticks(49);
  EXPECT_NEAR(booster->currentSpeed, 2.0f, 1e-4f);
  EXPECT_NEAR(gauge->fillAmount, 0.5f, 1e-4f);
  Ticks(60);
  EXPECT_LE(booster->currentSpeed, 1.0f);
  // About 50 ticks lead from 2 to 1. Rounding may leave the factor a hair above one, and then one
  // more full step is taken, so it can rest as low as about 0.98. The spare ticks show that it
  // stops there.
  EXPECT_GT(booster->currentSpeed, 1.0f - Scene::kFixedStep);
  EXPECT_EQ(gauge->fillAmount, 0.0f);

  // Above three the gauge is simply full.
  booster->currentSpeed = 3.25f;
  Ticks(1);
  EXPECT_EQ(gauge->fillAmount, 1.0f);
}

TEST(SpeedBoosterInstanceTest, AGoneBoosterLeavesTheFactorAtOne) {
  {
    Scene scene;
    scene.CreateObject("Boost").AddComponent<SpeedBoosterButtonManager>().currentSpeed = 2.0f;
    EXPECT_EQ(SpeedBoosterButtonManager::CurrentFactor(), 2.0f);
  }
  EXPECT_EQ(SpeedBoosterButtonManager::Instance, nullptr);
  // CurrentFactor has to work without an instance, and a factor of one means no boost.
  EXPECT_EQ(SpeedBoosterButtonManager::CurrentFactor(), 1.0f);
}

}  // namespace
}  // namespace sh

namespace sh {
namespace {

TEST(SpeedBoosterSceneTest, TheBoostButtonOfTheWorkshopRaisesTheFactorAndTheGaugeShowsIt) {
  test::GameHarness harness;
  harness.Launch();
  // A new game opens the daily reward first; the player closes it.
  harness.Tap("Canvas/Windows/DailyReward/Panel/Close");
  harness.Tap("Canvas/Booster/Boost");
  harness.Tap("Canvas/Booster/Boost");
  const auto state = harness.State();
  // Two taps give 1.6 at most; the bound of 1.5, or 0.25 on the gauge, leaves room for the decay
  // during the taps.
  EXPECT_GT(state["boost"]["currentSpeed"].get<float>(), 1.5f);
  EXPECT_GT(state["boost"]["fill"].get<float>(), 0.25f);
  harness.Run(2);
  EXPECT_LE(harness.State()["boost"]["currentSpeed"].get<float>(), 1.0f);
  EXPECT_EQ(harness.State()["boost"]["fill"].get<float>(), 0.0f);
}

}  // namespace
}  // namespace sh

// What is drawn between fixed steps: values the last tick moved are drawn part of the way
// from where it found them, and the game sees exactly the tick's values again afterwards.
#include <gtest/gtest.h>

#include "platform/render/RenderComponents.h"
#include "platform/render/StepSmoothing.h"

namespace sh {
namespace {

// Moves its object 1 unit along x per fixed tick and grows its print's cut by 0.5.
class Mover : public Component {
 public:
  void FixedUpdate() override {
    Owner().transform.localPosition.x += 1.0f;
    if (print) print->material.SetFloat("_ClipOffset", print->material.GetFloat("_ClipOffset") + 0.5f);
  }
  MeshRenderer* print = nullptr;
};

// Moves its object along y in the frame itself, after the fixed ticks.
class FrameMover : public Component {
 public:
  void Update() override { Owner().transform.localPosition.y += 1.0f; }
};

class StepSmoothingTest : public ::testing::Test {
 protected:
  StepSmoothingTest() {
    scene.SetStepObserver(&smoothing);
    SceneObject& o = scene.CreateObject("Mover");
    mover = &o.AddComponent<Mover>();
    Material m(ShaderKind::Printing);
    m.SetFloat("_ClipOffset", 0.0f);
    print = mover->print = &o.AddComponent<MeshRenderer>(nullptr, m);
  }
  ~StepSmoothingTest() override { scene.SetStepObserver(nullptr); }

  // One frame; returns the x and the cut the render callback saw.
  std::pair<float, float> Frame(double seconds) {
    std::pair<float, float> drawn;
    scene.Frame(seconds, [&] {
      if (mover) drawn = {mover->Owner().transform.localPosition.x, print->material.GetFloat("_ClipOffset")};
    });
    return drawn;
  }

  StepSmoothing smoothing;
  Scene scene;
  Mover* mover = nullptr;
  MeshRenderer* print = nullptr;
};

TEST_F(StepSmoothingTest, DrawsBetweenTheLastTwoTicksAndGivesTheGameItsOwnValuesBack) {
  Frame(Scene::kFixedStep);  // starts the components; one tick: x 0 -> 1
  // 1.25 steps in: one more tick (x 1 -> 2, the cut 0.5 -> 1), a quarter of the next gone.
  auto [x, cut] = Frame(Scene::kFixedStep * 1.25);
  EXPECT_NEAR(x, 1.25f, 1e-4f);
  EXPECT_NEAR(cut, 0.625f, 1e-4f);
  EXPECT_EQ(mover->Owner().transform.localPosition.x, 2.0f);
  EXPECT_EQ(mover->print->material.GetFloat("_ClipOffset"), 1.0f);
  // A frame without a tick goes on along the same step: every refresh shows a new picture.
  std::tie(x, cut) = Frame(Scene::kFixedStep * 0.5);
  EXPECT_NEAR(x, 1.75f, 1e-4f);
  EXPECT_NEAR(cut, 0.875f, 1e-4f);
  EXPECT_EQ(mover->Owner().transform.localPosition.x, 2.0f);
  // A frame that catches up two ticks (x 2 -> 3 -> 4, three quarters of the next gone)
  // draws between the last two.
  std::tie(x, cut) = Frame(Scene::kFixedStep * 2.0);
  EXPECT_NEAR(x, 3.75f, 1e-4f);
  EXPECT_EQ(mover->Owner().transform.localPosition.x, 4.0f);
}

TEST_F(StepSmoothingTest, WhatTheFrameMovedOrTheTickJumpedIsDrawnAsItStands) {
  FrameMover& frameMover = mover->Owner().AddComponent<FrameMover>();
  Frame(Scene::kFixedStep);
  auto [x, cut] = Frame(Scene::kFixedStep * 1.5);
  // Moved again by the frame's own code after the tick: no longer the tick's value.
  EXPECT_EQ(x, 2.0f);
  frameMover.enabled = false;

  // A cut that fell is a new print: drawn at once, not sunk into over a step.
  print->material.SetFloat("_ClipOffset", -5.0f);
  mover->print = nullptr;
  Frame(Scene::kFixedStep);
  EXPECT_EQ(smoothing.MovedCuts(), 0u);
}

TEST_F(StepSmoothingTest, ADestroyedObjectIsLeftAlone) {
  Frame(Scene::kFixedStep);
  Frame(Scene::kFixedStep);
  ASSERT_EQ(smoothing.MovedObjects(), 1u);
  scene.Destroy(mover->Owner());
  Frame(Scene::kFixedStep * 0.5);  // destroyed at this frame's end
  mover = nullptr;
  print = nullptr;
  EXPECT_EQ(smoothing.MovedObjects(), 0u);
  EXPECT_EQ(smoothing.MovedCuts(), 0u);
  // Frames without a tick still draw; nothing freed is touched (the sanitizers watch this).
  Frame(Scene::kFixedStep * 0.25);
}

}  // namespace
}  // namespace sh

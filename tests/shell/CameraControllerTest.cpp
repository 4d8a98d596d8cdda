// Panning the view along the printer row, in the real scene. Fingers are driven frame by
// frame, as the host reports them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/EventSystem.h"
#include "shell/CameraController.h"
#include "shell/WindowsManager.h"
#include "support/GameHarness.h"

namespace sh {
namespace {

// A launch may greet the player with its own windows (the daily reward, offline earnings);
// these tests start from the workshop itself.
void CloseLaunchWindows() {
  while (WindowsManager::Instance && WindowsManager::Instance->IsAnyWindowOpen())
    WindowsManager::Instance->OnWindowClose();
}

class CameraPan : public ::testing::Test {
 protected:
  void Launch(int printers) {
    if (printers != 1)
      game.WriteFile("LocalFileName", R"({"upgradesLevels":["Number Of Printers:)" +
                                          std::to_string(printers) + R"("],"currentCoins":0})");
    game.Launch();
    CloseLaunchWindows();
    camera = game.GetScene().FindObjectOfType<CameraController>();
    ASSERT_NE(camera, nullptr);
  }

  float X() const { return camera->Owner().WorldPosition().x; }
  Vec2 Middle() { return game.GetScene().GetInput().screenSize * 0.5f; }

  // One frame with the finger in `phase`.
  void FingerFrame(Vec2 at, Vec2 delta, TouchPhase phase) {
    Input& input = game.GetScene().GetInput();
    input.touchCount = 1;
    input.touches[0].position = at;
    input.touches[0].deltaPosition = delta;
    input.touches[0].phase = phase;
    game.Session().Frame();
  }
  void Lift() {
    FingerFrame(Middle(), Vec2(0), TouchPhase::Ended);
    game.GetScene().GetInput().touchCount = 0;
    game.Session().Frame();
  }
  // Puts a finger down at `at` and moves it by `step` pixels a frame for `frames` frames.
  void Drag(Vec2 at, float step, int frames) {
    FingerFrame(at, Vec2(0), TouchPhase::Began);
    for (int i = 0; i < frames; ++i) {
      at.x += step;
      FingerFrame(at, Vec2(step, 0), TouchPhase::Moved);
    }
  }

  test::GameHarness game;
  CameraController* camera = nullptr;
};

TEST_F(CameraPan, OnePrinterKeepsTheCameraAtTheFirstPrinter) {
  Launch(1);
  EXPECT_EQ(camera->BoundsX[0], 0.0f);
  EXPECT_EQ(camera->BoundsX[1], 0.0f);
  Drag(Middle(), -40.0f, 10);
  EXPECT_EQ(X(), 0.0f);
}

TEST_F(CameraPan, EachFrameAppliesItsMovementOnceAndTheRangeClampsIt) {
  Launch(4);
  EXPECT_EQ(camera->BoundsX[1], 9.0f);
  EXPECT_EQ(game.State()["camera"]["bounds"], nlohmann::ordered_json({0.0, 9.0}));

  // Dragging to the left moves the view to the right along the row, 0.025 units per pixel,
  // once per frame of movement, whether the frame ran no fixed tick or several.
  const float start = X();
  Drag(Middle(), -8.0f, 12);
  EXPECT_NEAR(X(), start + 0.2f * 12.0f, 1e-4f);

  // A finger held still does not move the camera, whatever the delta says.
  const float held = X();
  for (int i = 0; i < 6; ++i) FingerFrame(Middle(), Vec2(-50.0f, 0), TouchPhase::Stationary);
  EXPECT_EQ(X(), held);

  Drag(Middle(), -400.0f, 6);
  EXPECT_EQ(X(), 9.0f);
  Lift();
  Drag(Middle(), 400.0f, 6);
  EXPECT_EQ(X(), 0.0f);
}

// The same finger path moves the view the same way at any display rate, and a dense screen's
// pixels count in layout units: a phone at density 3 reports three pixels for each unit.
TEST_F(CameraPan, TheViewFollowsTheFingerAlikeAtEveryFrameRateAndDensity) {
  struct Case {
    double frameSeconds;
    float density;
  };
  std::vector<float> moved;
  for (const Case c : {Case{1.0 / 60, 1}, Case{1.0 / 120, 1}, Case{1.0 / 30, 1}, Case{1.0 / 60, 3}}) {
    game.Backend().SetFrameSeconds(c.frameSeconds);
    game.Backend().SetDensity(c.density);
    Launch(4);
    const float start = X();
    // 240 layout units to the left, spread over as many frames as this rate shows in 0.4 s.
    const int frames = static_cast<int>(std::lround(0.4 / c.frameSeconds));
    Drag(Middle(), -240.0f * c.density / static_cast<float>(frames), frames);
    moved.push_back(X() - start);
    Lift();
    game.Kill();
  }
  for (float m : moved) EXPECT_NEAR(m, 6.0f, 1e-3f);
}

// Each case sets up a reason to keep the view still, then the finger drags across it.
struct Blocker {
  const char* name;
  std::function<void(CameraPan&, test::GameHarness&)> arrange;
  bool fingerOnButton;
};

void PrintTo(const Blocker& b, std::ostream* os) { *os << b.name; }

class CameraBlocked : public CameraPan, public ::testing::WithParamInterface<Blocker> {};

TEST_P(CameraBlocked, DragLeavesTheCameraWhereItIs) {
  Launch(4);
  GetParam().arrange(*this, game);
  Vec2 start = Middle();
  if (GetParam().fingerOnButton) {
    ScreenRect rect;
    ASSERT_TRUE(ui::GetScreenRect(*game.GetScene().Find("Canvas/BottomBar/UpgradesButton"),
                                  game.GetScene().GetInput().screenSize, rect));
    start = rect.Center();
  }
  const float before = X();
  Drag(start, -30.0f, 10);
  EXPECT_EQ(X(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Blockers, CameraBlocked,
    ::testing::Values(
        Blocker{"WindowShown",
                [](CameraPan&, test::GameHarness& g) { g.Tap("Canvas/BottomBar/UpgradesButton"); }, false},
        Blocker{"ClickingFlag",
                [](CameraPan&, test::GameHarness&) { WindowsManager::Instance->IsClicking = true; }, false},
        Blocker{"FingerStartedOnAButton", [](CameraPan&, test::GameHarness&) {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraPan, PanningResumesOnceTheWindowIsClosed) {
  Launch(4);
  game.Tap("Canvas/BottomBar/UpgradesButton");
  game.Tap("Canvas/Windows/Upgrades/Panel/Close");
  ASSERT_FALSE(WindowsManager::Instance->IsAnyWindowOpen());
  Drag(Middle(), -30.0f, 10);
  EXPECT_GT(X(), 0.0f);
}

}  // namespace
}  // namespace sh

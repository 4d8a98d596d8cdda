// No silent tap: a grid of taps over the workshop and over every window (found by walking the
// scene, so a window a feature adds later is tapped too) finds an answer on screen for each
// one: while the finger is down (a button that goes down) or after it lifts. The taps run in frames that advance no time, so what changes between before and after
// is the tap's doing; between taps the game runs on until the last answer has gone.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/ui/EventSystem.h"
#include "shell/Toast.h"
#include "shell/WindowObject.h"
#include "support/GameHarness.h"
#include "support/Screens.h"

namespace sh {
namespace {

constexpr int kColumns = 8;
constexpr int kRows = 16;
// Longer than any answer stays up.
constexpr double kSettle = Toast::kSeconds + 0.2;

constexpr const char* kWorkshop =
    R"({"musicVolume":1.0,"vibration":true,"upgradesLevels":["Printing Speed:4","Filament Type:2",)"
    R"("Filament Length:3","Profit:3","Number Of Printers:3","Speed Of Sale:2"],"currentLevel":3,)"
    R"("currentCoins":5000.0,"currentGems":12,"currentMergeLevel":2,"currentMergeObjects":[1,1,2]})";

class TapGrid : public ::testing::Test {
 protected:
  TapGrid() : game(test::At(2026, 12, 23), 1, Vec2(390, 844)) {}

  // What the player sees: the HUD and windows, and where the 3D view looks.
  std::string Picture() {
    return test::PictureSignature(game.GetScene()) + game.State()["camera"].dump();
  }

  // Where a tap at `p` lands: the UI object under it, or, over the printer view, the spot itself
  // (different spots of the workshop may answer differently).
  std::string Target(Vec2 p) {
    const SceneObject* hit = ui::Raycast(game.GetScene(), p);
    return hit ? hit->Path() : fmt::format("the printer view at ({:.0f}, {:.0f})", p.x, p.y);
  }

  test::GameHarness game;
};

TEST_F(TapGrid, EveryTapOnEveryScreenGetsAnAnswer) {
  game.WriteFile("LocalFileName", kWorkshop);
  game.Launch();
  Scene& scene = game.GetScene();
  const Vec2 screen = scene.GetInput().screenSize;
  std::vector<std::string> silent;
  int tapped = 0;
  for (const test::ScreenView& view : test::AllScreens(scene)) {
    // One tap per thing the grid reaches: the same object answers the same way wherever it
    // is touched.
    std::map<std::string, Vec2> targets;
    test::Show(view);
    scene.Frame(0.0);
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column) {
        const Vec2 p((static_cast<float>(column) + 0.5f) * screen.x / kColumns,
                     (static_cast<float>(row) + 0.5f) * screen.y / kRows);
        targets.emplace(Target(p), p);
      }
    for (const auto& [target, p] : targets) {
      test::Show(view);
      game.Run(kSettle);
      if (!test::IsShown(view)) test::Show(view);
      scene.Frame(0.0);
      const std::string before = Picture();
      // A button that goes down under the finger answers while it is held.
      bool pressedLook = false;
      test::TapStill(scene, p, [&] { pressedLook = Picture() != before; });
      ++tapped;
      if (!pressedLook && Picture() == before)
        silent.push_back(fmt::format("{}: ({:.0f}, {:.0f}) on {}", view.name, p.x, p.y, target));
    }
  }
  EXPECT_GT(tapped, 100);
  std::string all;
  for (const std::string& s : silent) all += "\n  " + s;
  EXPECT_TRUE(silent.empty()) << silent.size() << " of " << tapped << " taps got no answer on screen:" << all;
}

}  // namespace
}  // namespace sh

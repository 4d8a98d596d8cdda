// Every control of every screen leaves a fingertip room: a square of 44 x 44 CSS pixels
// around its middle, on screen, that reaches it and nothing else, at two phone sizes. The
// controls and the windows are found by walking the scene, so what a feature adds later is
// held to the same floor.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "core/LevelManager.h"
#include "platform/engine/Scene.h"
#include "platform/ui/EventSystem.h"
#include "shell/WindowObject.h"
#include "support/GameHarness.h"
#include "support/Screens.h"

namespace sh {
namespace {

// The headless host has one pixel per CSS pixel.
constexpr float kFingertip = 44.0f;
constexpr int kSamples = 9;  // per side of the square

// A workshop with something behind every control: money for every upgrade, three printers,
// merge objects for two pages of the board, a daily reward to claim.
constexpr const char* kBusyWorkshop =
    R"({"musicVolume":1.0,"vibration":true,"upgradesLevels":["Printing Speed:4","Filament Type:2",)"
    R"("Filament Length:3","Profit:3","Number Of Printers:3","Speed Of Sale:2"],"currentLevel":3,)"
    R"("currentCoins":1.0e12,"currentGems":123456,"currentMergeLevel":2,"currentMergeObjects":)"
    R"([1,1,2,2,3,1,2,3,1,1,2,2,3,1,2,3,1,1,2,2,3,1,2,3]})";

struct Phone {
  const char* name;
  Vec2 size;
};

class TouchAreas : public ::testing::TestWithParam<Phone> {
 protected:
  TouchAreas() : game(test::At(2026, 12, 23), 1, GetParam().size) {}

  std::string Describe(Vec2 p) {
    const SceneObject* hit = ui::Raycast(game.GetScene(), p);
    return hit ? hit->Path() : "the printer view";
  }

  // What is wrong with one control's fingertip square; empty when nothing is.
  std::string Check(SceneObject& control) {
    Scene& scene = game.GetScene();
    const Vec2 screen = scene.GetInput().screenSize;
    ScreenRect rect;
    if (!ui::GetScreenRect(control, screen, rect)) return control.Path() + ": no rectangle on screen";
    const Vec2 centre = rect.Center();
    const float half = kFingertip * 0.5f - 0.01f;
    int reached = 0;
    std::string firstMiss;
    for (int i = 0; i < kSamples; ++i)
      for (int j = 0; j < kSamples; ++j) {
        const Vec2 p = centre + Vec2(-half + 2.0f * half * static_cast<float>(i) / (kSamples - 1),
                                     -half + 2.0f * half * static_cast<float>(j) / (kSamples - 1));
        const bool onScreen = p.x >= 0 && p.y >= 0 && p.x <= screen.x && p.y <= screen.y;
        if (onScreen && test::ControlAt(scene, p) == &control) {
          ++reached;
        } else if (firstMiss.empty()) {
          firstMiss = onScreen ? fmt::format("({:.0f}, {:.0f}) reaches {}", p.x, p.y, Describe(p))
                               : fmt::format("({:.0f}, {:.0f}) is off the screen", p.x, p.y);
        }
      }
    if (reached == kSamples * kSamples) return {};
    return fmt::format("{}: drawn {:.0f} x {:.0f} px; {} of {} points of the 44 x 44 px square around its "
                       "middle reach it; {}",
                       control.Path(), rect.Size().x, rect.Size().y, reached, kSamples * kSamples, firstMiss);
  }

  void CheckShown(const std::string& screen, SceneObject& root, std::vector<std::string>& problems) {
    game.GetScene().Frame(0.0);  // lets the layouts arrange what was just shown
    const std::vector<SceneObject*> controls = test::Controls(game.GetScene(), root);
    if (controls.empty()) problems.push_back(screen + ": no control found");
    for (SceneObject* control : controls)
      if (std::string problem = Check(*control); !problem.empty()) problems.push_back(screen + ": " + problem);
  }

  test::GameHarness game;
};

TEST_P(TouchAreas, EveryControlOfEveryScreenHasAFingertipOfRoom) {
  game.WriteFile("LocalFileName", kBusyWorkshop);
  game.Launch();
  game.Run(1);
  Scene& scene = game.GetScene();
  std::vector<std::string> problems;
  int windows = 0;
  for (const test::ScreenView& view : test::AllScreens(scene)) {
    test::Show(view);
    ASSERT_TRUE(test::IsShown(view)) << view.name;
    SceneObject& root = view.window ? view.window->Owner() : *scene.Find("Canvas");
    CheckShown(view.name, root, problems);
    if (!view.window) continue;
    ++windows;
    // A window with tabs shows other controls behind each tab.
    for (SceneObject* control : test::Controls(scene, root)) {
      if (control->Name().rfind("Tab", 0) != 0) continue;
      game.Tap(control->Path());
      CheckShown(view.name + " (" + control->Name() + ")", root, problems);
    }
  }
  EXPECT_GE(windows, 10) << "the walk found too few windows";

  // The level-up button stands in for the level bar while a level-up waits.
  test::Show(test::AllScreens(scene).front());
  LevelManager::Instance->currentFillAmount = 0.999f;
  game.Run(0.5);
  ASSERT_TRUE(game.State()["levelBar"]["buttonShown"].get<bool>());
  CheckShown("workshop with a level-up", *scene.Find("Canvas"), problems);

  std::string all;
  for (const std::string& p : problems) all += "\n  " + p;
  EXPECT_TRUE(problems.empty()) << problems.size() << " controls are too small for a finger at "
                                << GetParam().name << ":" << all;
}

INSTANTIATE_TEST_SUITE_P(Phones, TouchAreas,
                         ::testing::Values(Phone{"390x844", Vec2(390, 844)}, Phone{"540x960", Vec2(540, 960)}),
                         [](const auto& info) { return info.index == 0 ? "Phone390x844" : "Phone540x960"; });

}  // namespace
}  // namespace sh

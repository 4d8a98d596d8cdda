// Every text size keeps every screen whole: on two phone sizes, each text of the workshop and
// of every window (found by walking the scene) fits its own rectangle as it is drawn, each
// window's texts stay on its card and each card on the screen, and the larger sizes do draw
// the texts larger.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/TextMetrics.h"
#include "shell/SettingsManager.h"
#include "shell/WindowObject.h"
#include "support/GameHarness.h"
#include "support/Screens.h"

namespace sh {
namespace {

// Allowed on each edge and on a text's measured width and height: with 100 px of room, 101 px of
// ink passes and 101.5 px is reported.
constexpr float kSlack = 1.0f;  // pixels

bool Inside(const ScreenRect& inner, const ScreenRect& outer) {
  return inner.min.x >= outer.min.x - kSlack && inner.min.y >= outer.min.y - kSlack &&
         inner.max.x <= outer.max.x + kSlack && inner.max.y <= outer.max.y + kSlack;
}

// Climbs the parent chain from the object itself, so a root counts as under itself. A null root
// gives false, because the climb ends before null is ever compared.
bool Under(const SceneObject* object, const SceneObject* root) {
  for (; object; object = object->Parent())
    if (object == root) return true;
  return false;
}

class TextSize : public ::testing::TestWithParam<Vec2> {
 protected:
  TextSize() : game(test::At(2026, 12, 23), 1, GetParam()) {}

  // Checks one screen at the current text size; returns the sum of its texts' drawn sizes.
  float CheckScreen(const test::ScreenView& view, const std::string& step, std::vector<std::string>& problems) {
    Scene& scene = game.GetScene();
    test::Show(view);
    // Rectangles and draw items are read only after this frame, so that they reflect the screen
    // just shown and the current text size.
    scene.Frame(0.0);
    const Vec2 size = scene.GetInput().screenSize;
    const ScreenRect screen{Vec2(0), size};
    const SceneObject* root = view.window ? &view.window->Owner() : nullptr;
    const SceneObject* windows = scene.Find("Canvas/Windows");
    // The workshop view has no window, so its texts are held to the whole screen; for a window,
    // the panel's rectangle replaces this.
    ScreenRect card = screen;
    if (root) {
      const SceneObject* panel = root->Find("Panel");
      // The order matters: the panel must exist before it is dereferenced, and GetScreenRect must
      // fill the card before Inside reads it.
      if (!panel || !ui::GetScreenRect(*panel, size, card) || !Inside(card, screen))
        problems.push_back(fmt::format("{} at {}: the card is not on the screen", view.name, step));
    }
    float total = 0.0f;
    for (const UiDrawItem& item : ui::CollectDrawList(scene)) {
      if (item.kind != UiDrawItem::Kind::Text) continue;
      // A window's check takes only the texts below its own root; the workshop's takes those
      // outside Canvas/Windows, so no window's text is counted for it.
      if (root ? !Under(item.object, root) : Under(item.object, windows)) continue;
      // Added before the fit checks, so a text that does not fit still counts towards the size
      // comparison.
      total += item.fontSize;
      const Vec2 ink = text::Measure(item.text, item.fontSize, item.bold);
      const Vec2 room = item.rect.Size();
      if (ink.x > room.x + kSlack || ink.y > room.y + kSlack)
        problems.push_back(fmt::format("{} at {}: {} \"{}\" needs {:.0f} x {:.0f} px, has {:.0f} x {:.0f}",
                                       view.name, step, item.object->Path(), item.text, ink.x, ink.y, room.x,
                                       room.y));
      if (!Inside(item.rect, card))
        problems.push_back(fmt::format("{} at {}: {} \"{}\" lies off its card", view.name, step,
                                       item.object->Path(), item.text));
    }
    return total;
  }

  test::GameHarness game;
};

TEST_P(TextSize, EveryScreenStaysWholeAtEveryTextSize) {
  // The coins are the largest finite double and the gems the largest 32-bit int, which tests the
  // layout with extreme amounts.
  game.WriteFile("LocalFileName",
                 R"({"upgradesLevels":["Printing Speed:4","Number Of Printers:3"],"currentLevel":3,)"
                 R"("currentCoins":1.7976931348623157e308,"currentGems":2147483647,"currentMergeObjects":[1,2,3]})");
  game.Launch();
  game.Run(1);
  std::vector<std::string> problems;
  std::vector<float> totals;
  for (int step = 0; step < static_cast<int>(SettingsManager::kTextScales.size()); ++step) {
    SettingsManager::Instance->SetTextSize(step);
    const std::string name(SettingsManager::kTextSizeNames[static_cast<size_t>(step)]);
    float total = 0.0f;
    for (const test::ScreenView& view : test::AllScreens(game.GetScene())) total += CheckScreen(view, name, problems);
    totals.push_back(total);
  }
  std::string all;
  for (const std::string& p : problems) all += "\n  " + p;
  EXPECT_TRUE(problems.empty()) << problems.size() << " texts do not fit:" << all;
  // Stops the test here on any other count, as the lines below index steps 1 and 2.
  ASSERT_EQ(totals.size(), 3u);
  // If step 0 sums to 1000, step 1 must exceed 1080 and step 2 must exceed 1160.
  EXPECT_GT(totals[1], totals[0] * 1.08f) << "Large draws the texts larger";
  EXPECT_GT(totals[2], totals[0] * 1.16f) << "Largest draws them larger still";
}

// The names follow the order of the values; a third size would need its own name, since gtest
// requires unique ones.
INSTANTIATE_TEST_SUITE_P(Phones, TextSize, ::testing::Values(Vec2(390, 844), Vec2(540, 960)),
                         [](const auto& info) { return info.index == 0 ? "Phone390x844" : "Phone540x960"; });

}  // namespace
}  // namespace sh

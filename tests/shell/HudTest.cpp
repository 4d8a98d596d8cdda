// The HUD and the window layer of the real scene: the counters, the layering of windows
// above everything else on the canvas, and a layout that fits an upright phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/EconomyManager.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Widgets.h"
#include "shell/UIManager.h"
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

class Hud : public ::testing::Test {
 protected:
  Scene& GetScene() { return game.GetScene(); }
  SceneObject& At(const std::string& path) {
    SceneObject* object = GetScene().Find(path);
    if (!object) throw std::runtime_error("nothing at " + path);
    return *object;
  }
  const std::string& TextAt(const std::string& path) { return At(path).GetComponent<Text>()->text; }
  ScreenRect RectAt(const std::string& path) {
    ScreenRect rect;
    EXPECT_TRUE(ui::GetScreenRect(At(path), GetScene().GetInput().screenSize, rect)) << path;
    return rect;
  }
  static bool Inside(const ScreenRect& inner, const ScreenRect& outer) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
           inner.max.y <= outer.max.y;
  }

  test::GameHarness game;
};

TEST_F(Hud, CountersShowTheLoadedBalancesAndFollowEveryChange) {
  game.WriteFile("LocalFileName", R"({"currentCoins":1234.5,"currentGems":7})");
  game.Launch();
  CloseLaunchWindows();
  EXPECT_EQ(TextAt("Canvas/TopBar/Money/Text"), "1.23K");
  EXPECT_EQ(TextAt("Canvas/TopBar/Gems/Text"), "7");
  EconomyManager::Instance->AddMoney(2'500'000.0, false);
  EconomyManager::Instance->AddGems(5, false);
  // The counters roll to the new balances over a few frames, through values in between...
  EXPECT_EQ(TextAt("Canvas/TopBar/Money/Text"), "1.23K");
  game.Run(0.1);
  const std::string midway = TextAt("Canvas/TopBar/Money/Text");
  EXPECT_NE(midway, "1.23K");
  EXPECT_NE(midway, "2.50M");
  const int gemsMidway = std::stoi(TextAt("Canvas/TopBar/Gems/Text"));
  EXPECT_GT(gemsMidway, 7);
  EXPECT_LT(gemsMidway, 12);
  // ...and stand on exactly the economy's text in about a third of a second.
  game.Run(UIManager::kRollSeconds);
  EXPECT_EQ(TextAt("Canvas/TopBar/Money/Text"), "2.50M");
  EXPECT_EQ(TextAt("Canvas/TopBar/Gems/Text"), "12");
  // A spend rolls down the same way, and the game's money is spent at once.
  EconomyManager::Instance->RemoveMoney(2'000'000.0);
  EXPECT_DOUBLE_EQ(EconomyManager::Instance->currentMoney, 501'234.5);
  game.Run(UIManager::kRollSeconds + 0.05);
  EXPECT_EQ(TextAt("Canvas/TopBar/Money/Text"), "501.23K");
}

TEST_F(Hud, AShownWindowCoversEveryHudButton) {
  game.Launch();
  CloseLaunchWindows();
  game.Tap("Canvas/BottomBar/UpgradesButton");
  ASSERT_TRUE(WindowsManager::Instance->IsAnyWindowOpen());
  // Whatever a build put on the canvas, the shade and the windows come last, under only the
  // banners that take no touches: the notice and the one of a rise of the merge level.
  const auto& layers = At("Canvas").Children();
  const auto windows =
      std::find_if(layers.begin(), layers.end(), [](const SceneObject* o) { return o->Name() == "Windows"; });
  ASSERT_NE(windows, layers.end());
  ASSERT_NE(windows, layers.begin());
  EXPECT_EQ((*(windows - 1))->Name(), "WindowBackground");
  for (auto above = windows + 1; above != layers.end(); ++above)
    EXPECT_TRUE((*above)->Name() == "Notice" || (*above)->Name() == "MergeLevelUp") << (*above)->Name();
  std::vector<const SceneObject*> buttons;
  for (const char* bar : {"Canvas/BottomBar", "Canvas/SideBar"})
    for (const SceneObject* button : At(bar).Children()) buttons.push_back(button);
  for (const SceneObject* button : buttons) {
    ScreenRect rect;
    ASSERT_TRUE(ui::GetScreenRect(*button, GetScene().GetInput().screenSize, rect));
    const SceneObject* hit = ui::Raycast(GetScene(), rect.Center());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Path().rfind("Canvas/Window", 0), 0u)
        << button->Name() << " is reached through the window: " << hit->Path();
  }
}

TEST_F(Hud, LayoutFitsAnUprightPhone) {
  game.Launch();
  CloseLaunchWindows();
  const ScreenRect screen{Vec2(0), GetScene().GetInput().screenSize};
  const ScreenRect money = RectAt("Canvas/TopBar/Money");
  const ScreenRect bar = RectAt("Canvas/BottomBar");
  EXPECT_TRUE(Inside(money, screen));
  EXPECT_TRUE(Inside(bar, screen));
  EXPECT_LT(money.max.y, screen.max.y * 0.15f);
  EXPECT_GT(bar.min.y, screen.max.y * 0.8f);
  // The middle of the screen is the printer view, free for the finger to pan.
  EXPECT_EQ(ui::Raycast(GetScene(), screen.Center()), nullptr);

  game.Tap("Canvas/BottomBar/UpgradesButton");
  const std::string panelPath = "Canvas/Windows/Upgrades/Panel";
  const ScreenRect panel = RectAt(panelPath);
  EXPECT_TRUE(Inside(panel, screen));
  // The buy-mode toggle sits between the tabs and the rows, its three buttons inside it.
  const ScreenRect toggle = RectAt(panelPath + "/BuyMode");
  EXPECT_TRUE(Inside(toggle, panel));
  EXPECT_GE(toggle.min.y, RectAt(panelPath + "/Tabs/Tab0").max.y);
  for (const char* mode : {"/BuyMode/X1", "/BuyMode/X10", "/BuyMode/Max"})
    EXPECT_TRUE(Inside(RectAt(panelPath + mode), toggle)) << mode;
  for (int tab = 0; tab < 2; ++tab) {
    game.Tap(panelPath + "/Tabs/Tab" + std::to_string(tab));
    float above = toggle.max.y;
    for (int row = 0; row < 3; ++row) {
      const std::string path =
          panelPath + "/Content" + std::to_string(tab) + "/Rows/Row" + std::to_string(row);
      const ScreenRect rect = RectAt(path);
      EXPECT_TRUE(Inside(rect, panel)) << path;
      EXPECT_GE(rect.min.y, above) << path << " overlaps what is above it";
      EXPECT_TRUE(Inside(RectAt(path + "/Buy"), rect)) << path;
      // Name, effect line and level stack down the row, left of the buy button.
      float line = rect.min.y;
      for (const char* text : {"/Name", "/Effect", "/Level"}) {
        const ScreenRect band = RectAt(path + text);
        EXPECT_TRUE(Inside(band, rect)) << path << text;
        EXPECT_GE(band.min.y, line - 0.01f) << path << text;
        EXPECT_LE(band.max.x, RectAt(path + "/Buy").min.x) << path << text;
        line = band.max.y;
      }
      above = rect.max.y;
    }
  }
}

}  // namespace
}  // namespace sh

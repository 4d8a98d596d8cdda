// The HUD and the window layer of the real scene: the counters, the layering of windows
// above everything else on the canvas, and a layout that fits an upright phone, also at the
// largest balances and with more printers than the dots have room for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Widgets.h"
#include "printing/PrinterModel.h"
#include "shell/PrinterDotsUI.h"
#include "shell/UIManager.h"
#include "shell/WindowObject.h"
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
  // toast, the tap mark, the notice banner and the banner of a rise of the merge level, which
  // take no touches.
  const auto& layers = At("Canvas").Children();
  const auto windows =
      std::find_if(layers.begin(), layers.end(), [](const SceneObject* o) { return o->Name() == "Windows"; });
  ASSERT_NE(windows, layers.end());
  ASSERT_NE(windows, layers.begin());
  EXPECT_EQ((*(windows - 1))->Name(), "WindowBackground");
  const std::vector<std::string> untouchable = {"Toast", "TapMark", "Notice", "MergeLevelUp"};
  for (auto above = windows + 1; above != layers.end(); ++above)
    EXPECT_NE(std::find(untouchable.begin(), untouchable.end(), (*above)->Name()), untouchable.end())
        << (*above)->Name();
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

class PhoneHud : public ::testing::TestWithParam<Vec2> {
 protected:
  PhoneHud() : game(test::At(2026, 12, 23), 1, GetParam()) {}
  Scene& GetScene() { return game.GetScene(); }
  ScreenRect RectAt(const std::string& path) {
    ScreenRect rect;
    const SceneObject* object = GetScene().Find(path);
    EXPECT_TRUE(object && ui::GetScreenRect(*object, GetScene().GetInput().screenSize, rect)) << path;
    return rect;
  }
  const UiDrawItem* Drawn(const std::string& path) {
    drawn = ui::CollectDrawList(GetScene());
    for (const UiDrawItem& item : drawn)
      if (item.kind == UiDrawItem::Kind::Text && item.object->Path() == path) return &item;
    return nullptr;
  }
  static bool Inside(const ScreenRect& inner, const ScreenRect& outer) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
           inner.max.y <= outer.max.y;
  }
  static bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  }

  test::GameHarness game;
  std::vector<UiDrawItem> drawn;
};

// The largest money a double holds and the largest gem count, every digit on screen and at a
// size still read from arm's length.
TEST_P(PhoneHud, CountersHoldTheLargestBalances) {
  game.WriteFile(
      "LocalFileName",
      R"({"upgradesLevels":["Printing Speed:1"],"currentCoins":1.7976931348623157e308,"currentGems":2147483647})");
  game.Launch();
  CloseLaunchWindows();
  const ScreenRect screen{Vec2(0), GetScene().GetInput().screenSize};
  const float px = ui::CanvasScale(screen.max);
  for (const char* counter : {"Canvas/TopBar/Money/Text", "Canvas/TopBar/Gems/Text"}) {
    const UiDrawItem* text = Drawn(counter);
    ASSERT_NE(text, nullptr) << counter;
    EXPECT_GE(text->fontSize, 0.7f * 56.0f * px) << counter << " \"" << text->text << "\"";
    const Vec2 ink = text::Measure(text->text, text->fontSize, text->bold);
    EXPECT_LE(text->rect.min.x + ink.x, std::min(text->rect.max.x, screen.max.x) + 1.0f) << text->text;
  }
  EXPECT_FALSE(Overlap(RectAt("Canvas/TopBar/Money"), RectAt("Canvas/TopBar/SettingsButton")));
  EXPECT_FALSE(Overlap(RectAt("Canvas/TopBar/Gems"), RectAt("Canvas/TopBar/SettingsButton")));
}

// The first printer keeps a margin to the left edge, and the merge hint over the board leaves
// the counters and the board's card clear.
TEST_P(PhoneHud, TheRowAndTheMergeHintKeepClearOfTheEdgesAndTheCounters) {
  game.WriteFile("LocalFileName", R"({"upgradesLevels":["Printing Speed:1"],"currentMergeObjects":[1,1]})");
  game.Launch();
  CloseLaunchWindows();
  game.Run(0.1);
  const Vec2 screen = GetScene().GetInput().screenSize;
  const Camera& camera = *GetScene().Find("Main Camera")->GetComponent<Camera>();
  const SceneObject& first = *GameManager::Instance->SpawnedPrinters.front();
  Vec2 leftFoot;
  ASSERT_TRUE(camera.WorldToScreenPoint(
      first.WorldPosition() + Vec3(PrinterModel::kPrinterX - 0.85f, 0.0f, 0.75f), screen, leftFoot));
  EXPECT_GT(leftFoot.x, screen.x * 0.03f) << "the bench's front corner";

  // Where the hint shows over the open board (a game under way has its hints done).
  game.Tap("Canvas/BottomBar/MergeButton");
  game.Run(0.1);
  const ScreenRect hint = RectAt("Canvas/Windows/MergeHint");
  EXPECT_FALSE(Overlap(hint, RectAt("Canvas/TopBar/Money")));
  EXPECT_FALSE(Overlap(hint, RectAt("Canvas/TopBar/Gems")));
  EXPECT_FALSE(Overlap(hint, RectAt("Canvas/Windows/MergeBoard/Panel")));
  EXPECT_LE(hint.max.y, screen.y);
}

// Fifty printers, more than the upgrade sells: the dots stay on screen and always show the
// printer in view; a tap on the strip takes the view to the dot under the finger.
TEST_P(PhoneHud, TheDotsOfALongRowShowThePrinterInView) {
  game.WriteFile("LocalFileName", R"({"upgradesLevels":["Printing Speed:1","Number Of Printers:50"]})");
  game.Launch();
  CloseLaunchWindows();
  game.Run(0.1);
  const PrinterDotsUI& dots = *GetScene().FindObjectOfType<PrinterDotsUI>();
  ASSERT_EQ(dots.Count(), 50);
  const ScreenRect screen{Vec2(0), GetScene().GetInput().screenSize};
  const ScreenRect strip = RectAt("Canvas/PrinterDots");
  EXPECT_TRUE(Inside(strip, screen));
  const auto inView = [&] {
    return dots.Current() >= dots.FirstShown() && dots.Current() < dots.FirstShown() + dots.Shown();
  };
  EXPECT_TRUE(inView());
  for (int swipe = 0; swipe < 40 && dots.Current() < 49; ++swipe) {
    game.Session().Swipe(-300.0f);
    game.Run(0.05);
    ASSERT_TRUE(inView()) << "printer " << dots.Current();
  }
  EXPECT_EQ(dots.Current(), 49) << "the swipes reach the end of the row";
  const Vec2 left = (strip.min + Vec2(4.0f, strip.Size().y * 0.5f)) / screen.max;
  const int leftmost = dots.FirstShown();
  game.Session().TapAt(left.x, left.y);
  EXPECT_EQ(dots.Current(), leftmost);
  EXPECT_TRUE(inView());
  EXPECT_EQ(game.State()["toast"], "Printer " + std::to_string(dots.Current() + 1) + " of 50");
}

INSTANTIATE_TEST_SUITE_P(Phones, PhoneHud, ::testing::Values(Vec2(390, 844), Vec2(540, 960)),
                         [](const auto& info) { return info.index == 0 ? "Phone390x844" : "Phone540x960"; });

}  // namespace
}  // namespace sh

// Taps on HUD pieces that have nothing to open still answer: the daily button says when the
// next reward comes, the level bar the time to its level-up, the boost gauge its factor, the
// counters their exact balance; a printer says what it prints, its crate what an object sells
// for; the shade around a window lights up the close button; a tile that cannot be claimed,
// a buy button the money does not reach and the waiting golden printer say why.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "platform/render/RenderComponents.h"
#include "printing/PrinterModel.h"
#include "rewards/GoldenPrinterManager.h"
#include "platform/services/DateTime.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Widgets.h"
#include "shell/Toast.h"
#include "shell/UIManager.h"
#include "shell/WindowObject.h"
#include "core/NumberSystem.h"
#include "shell/WindowsManager.h"
#include "support/GameHarness.h"

namespace sh {
namespace {

constexpr const char* kDailyButton = "Canvas/BottomBar/DailyButton";
constexpr const char* kLevelBar = "Canvas/LevelBar/LevelInfo";

// Loops because closing one window can still leave another open. The null check on the instance
// makes the call harmless when there is no windows manager. Tests call it after a launch so that a
// later tap is not answered by a window the launch itself opened.
void CloseLaunchWindows() {
  while (WindowsManager::Instance && WindowsManager::Instance->IsAnyWindowOpen())
    WindowsManager::Instance->OnWindowClose();
}

// The test framework builds a new fixture for each test, so toasts and play counts start afresh
// every time. Tests that need a certain past write their files first and launch afterwards.
class TapAnswers : public ::testing::Test {
 protected:
  // A game whose last daily claim lies `hoursAgo` before the launch.
  void LaunchClaimedAgo(double hoursAgo) {
    // The claim is set against the harness's planned launch time, not the real clock, so the
    // remaining wait is the same on every run. With 18.8 hours ago, 24 - 18.8 leaves 5.2 hours,
    // which reads as 5h 12m.
    const DateTime claim = game.nextLaunchAt + TimeSpan::FromHours(-hoursAgo);
    const nlohmann::json prefs = {{"ints", {{"PlayGameCount", 1}}},
                                  {"strings", {{"PlayDateOld", DateTimeText::Format(claim)}}}};
    // Must come before the launch, or the game would start without this claim in its preferences.
    game.WriteFile("preferences.json", prefs.dump());
    game.Launch();
    CloseLaunchWindows();
  }
  // JSON null while no toast is shows, so tests compare with nullptr for silence and with a string
  // for an answer.
  nlohmann::json Toast() { return game.State()["toast"]; }
  int Sounds(const std::string& clip) {
    const auto& counts = game.Backend().Sound().PlayCounts();
    // A clip that has not been played has no entry in the map, which counts as zero plays.
    const auto it = counts.find(clip);
    return it == counts.end() ? 0 : it->second;
  }

  test::GameHarness game;
};

TEST_F(TapAnswers, DailyWithNothingToClaimSaysWhenTheNextRewardComes) {
  LaunchClaimedAgo(18.8);  // 5 h 12 min to go
  EXPECT_EQ(Toast(), nullptr);
  game.Tap(kDailyButton);
  EXPECT_EQ(Toast(), "Next reward in 5h 12m");
  EXPECT_FALSE(WindowsManager::Instance->IsAnyWindowOpen());
  EXPECT_EQ(Sounds("click"), 1);
  // Toast before the :: names the type, although the fixture has a method of the same name: that
  // lookup skips functions. The extra 0.1 s carries the clock just past the end of the toast.
  game.Run(Toast::kSeconds + 0.1);
  EXPECT_EQ(Toast(), nullptr) << "gone after a moment";
}

TEST_F(TapAnswers, DailyWithARewardOpensItsWindowAndSaysNothing) {
  // Thirty hours is more than a day, so a reward is due. The helper has closed the launch windows,
  // so the window seen below comes from the tap.
  LaunchClaimedAgo(30.0);
  game.Tap(kDailyButton);
  EXPECT_EQ(game.State()["windows"]["shown"], "DailyReward");
  EXPECT_EQ(Toast(), nullptr);
}

TEST_F(TapAnswers, DailyPastItsDayWhileTheGameStayedOpenWaitsForTheNextVisit) {
  // 23.999 hours leaves 0.001 h, or 3.6 seconds, to the full day. The ten seconds of play below
  // cross that line within one session, which alone does not make the reward claimable.
  LaunchClaimedAgo(23.999);
  game.Run(10);
  game.Tap(kDailyButton);
  EXPECT_EQ(Toast(), "Next reward on your next visit");
}

// The time the bar gives is the time the level-up takes: the button comes within a second
// of it, and not before.
TEST_F(TapAnswers, TheLevelBarTellsTheTimeToTheLevelUp) {
  game.Launch();
  CloseLaunchWindows();
  game.Run(3);
  game.Tap(kLevelBar);
  const nlohmann::json hint = game.State()["levelBar"]["timeHint"];
  // The hint is null when none is shown, and reading null as a string would throw, so the test
  // stops here first.
  ASSERT_TRUE(hint.is_string());
  const std::string text = hint.get<std::string>();
  ASSERT_EQ(text.rfind("Next level in ", 0), 0u) << text;
  ASSERT_EQ(text.back(), 's') << text;
  const int seconds = std::stoi(text.substr(std::string("Next level in ").size()));
  // The hint takes the place of the bar's usual text, which is disabled meanwhile and must be
  // enabled again once the hint is gone.
  EXPECT_FALSE(game.GetScene().Find(std::string(kLevelBar) + "/Track/Text")->GetComponent<Text>()->enabled);
  // Both checks count from the tap. For a hint of 20 seconds the button must be missing at 19.0 s
  // and present at 20.1 s.
  game.Run(seconds - 1.0);
  EXPECT_FALSE(game.State()["levelBar"]["buttonShown"].get<bool>()) << text;
  game.Run(1.1);
  EXPECT_TRUE(game.State()["levelBar"]["buttonShown"].get<bool>()) << text;
  EXPECT_EQ(game.State()["levelBar"]["timeHint"], nullptr);
  EXPECT_TRUE(game.GetScene().Find(std::string(kLevelBar) + "/Track/Text")->GetComponent<Text>()->enabled);
}

TEST_F(TapAnswers, TheBoostGaugeShowsTheFactor) {
  game.Launch();
  CloseLaunchWindows();
  EXPECT_EQ(game.State()["boost"]["factorText"], "×1.0");
  game.Tap("Canvas/Booster/Boost");
  EXPECT_EQ(game.State()["boost"]["factorText"], "×1.3");
  game.Tap("Canvas/Booster/Boost");
  game.Tap("Canvas/Booster/Boost");
  // The text has one decimal, so ×1.3 after one tap and ×1.8 after three are readings, not exact
  // steps to calculate with.
  EXPECT_EQ(game.State()["boost"]["factorText"], "×1.8");
  game.Run(2);
  EXPECT_EQ(game.State()["boost"]["factorText"], "×1.0");
}

// Where a point of the first printer's slot shows on screen.
Vec2 OnScreen(Scene& scene, Vec3 inSlot) {
  // Needs a launched scene with at least one printer, since front() on an empty list is undefined.
  const SceneObject& root = *GameManager::Instance->SpawnedPrinters.front();
  Vec2 at;
  EXPECT_TRUE(scene.Find("Main Camera")->GetComponent<Camera>()->WorldToScreenPoint(
      root.WorldPosition() + inSlot, scene.GetInput().screenSize, at));
  // The camera answers in pixels while TapAt takes fractions of the screen, hence the division by
  // the screen size.
  return at / scene.GetInput().screenSize;
}

TEST_F(TapAnswers, CountersPrintersAndCratesSayWhatTheyHold) {
  game.WriteFile("LocalFileName", R"({"upgradesLevels":["Printing Speed:1"],"currentCoins":1234567.5,"currentGems":123456})");
  game.Launch();
  CloseLaunchWindows();
  game.Run(2);
  game.Tap("Canvas/TopBar/Money");
  const std::string money = Toast();
  // Only the start is compared, because the rate after the dot is not fixed here. The balance must
  // still be the saved one, so the two seconds of play above must not bring in a sale.
  EXPECT_EQ(money.rfind("$1,234,567.50 · $", 0), 0u) << money;
  EXPECT_NE(money.find(" a second"), std::string::npos) << money;
  game.Tap("Canvas/TopBar/Gems");
  EXPECT_EQ(Toast(), "123,456 gems");

  Scene& scene = game.GetScene();
  const Vec2 printer = OnScreen(scene, Vec3(PrinterModel::kPrinterX, 1.0f, 0.0f));
  game.Session().TapAt(printer.x, printer.y);
  const std::string printing = Toast();
  EXPECT_EQ(printing.rfind("Printer 1: ", 0), 0u) << printing;
  const Vec2 crate = OnScreen(scene, Vec3(PrinterModel::kBoxX, -0.4f, 0.0f));
  game.Session().TapAt(crate.x, crate.y);
  EXPECT_EQ(Toast(), "Crate 1: each Cup sells for $10");
  game.Session().TapAt(0.97f, 0.4f);
  EXPECT_EQ(Toast(), "Tap the printer to see what it prints") << "the back wall, beside the crate";
  EXPECT_EQ(game.State()["camera"]["x"], 0.0) << "a tap is no drag";
}

TEST(ExactAmount, GroupsThousandsAndKeepsTheLongestAmountsOnALine) {
  // 999.999 shows that rounding comes before grouping: it becomes 1,000.00, comma included. The
  // largest double switches to an exponent instead of some three hundred digits, and a value that
  // is not a number reads as a bare 0 without decimals.
  const std::pair<double, const char*> cases[] = {
      {0, "0.00"}, {1234567.5, "1,234,567.50"}, {999.999, "1,000.00"}, {-4321, "-4,321.00"},
      {1.7976931348623157e308, "1.797693e308"}, {std::numeric_limits<double>::quiet_NaN(), "0"}};
  for (const auto& [amount, text] : cases) EXPECT_EQ(UIManager::ExactAmount(amount, 2), text) << amount;
  // The largest 32-bit signed integer, so the grouping is tried at the top of that range.
  EXPECT_EQ(UIManager::GemsAnswer(2147483647), "2,147,483,647 gems");
  EXPECT_EQ(UIManager::GemsAnswer(1), "1 gem");
}

// A tap on the shade lights up the close button, whose halo goes again after a moment; a tap
// on the card where nothing is leaves the tap mark under the finger.
TEST_F(TapAnswers, TheShadeShowsWhereAWindowClosesAndTheCardMarksTheTap) {
  game.Launch();
  CloseLaunchWindows();
  game.Tap("Canvas/BottomBar/QuestsButton");
  SceneObject* halo = game.GetScene().Find("Canvas/Windows/Quests/Panel/CloseHalo");
  ASSERT_NE(halo, nullptr);
  EXPECT_FALSE(halo->ActiveSelf());
  game.Session().TapAt(0.5f, 0.02f);
  EXPECT_EQ(game.State()["windows"]["shown"], "Quests") << "the shade never closes the window";
  EXPECT_EQ(game.State()["tapAnswer"], "close");
  EXPECT_TRUE(halo->ActiveSelf());
  game.Run(1.0);
  EXPECT_FALSE(halo->ActiveSelf());
  ScreenRect title;
  ASSERT_TRUE(ui::GetScreenRect(*game.GetScene().Find("Canvas/Windows/Quests/Panel/Title"),
                                game.GetScene().GetInput().screenSize, title));
  // The title's minimum corner, turned from pixels into screen fractions. The tap goes one
  // hundredth of the screen further in on both axes, to land inside the title and not on its edge.
  const Vec2 at = title.min / game.GetScene().GetInput().screenSize;
  game.Session().TapAt(at.x + 0.01f, at.y + 0.01f);
  EXPECT_EQ(game.State()["tapAnswer"], "mark");
  EXPECT_TRUE(game.GetScene().Find("Canvas/TapMark")->ActiveSelf());
}

// Claimed days carry the tick; every tile that cannot be claimed now says why.
TEST_F(TapAnswers, DailyTilesSayWhetherTheyAreClaimedOrWhenTheyCome) {
  const DateTime claim = game.nextLaunchAt + TimeSpan::FromHours(-30);
  game.WriteFile("preferences.json", nlohmann::json{{"ints", {{"PlayGameCount", 2}}},
                                                    {"strings", {{"PlayDateOld", DateTimeText::Format(claim)}}}}
                                         .dump());
  // The launch windows are left open on purpose: the tiles tapped below belong to the daily window
  // that this launch opens.
  game.Launch();
  // Days count from one and tiles from zero: two days claimed make day 3 the available one, and
  // that is Tile2.
  ASSERT_EQ(game.State()["dailyReward"]["available"], 3);
  const std::string tiles = "Canvas/Windows/DailyReward/Panel/Body/Tiles/";
  const auto ticked = [&](const std::string& tile) {
    return game.GetScene().Find(tiles + tile + "/Claimed")->ActiveSelf();
  };
  EXPECT_TRUE(ticked("Row0/Tile0"));
  EXPECT_TRUE(ticked("Row0/Tile1"));
  EXPECT_FALSE(ticked("Row0/Tile2"));
  EXPECT_FALSE(ticked("Row1/Tile6"));
  // The wait is the tile's day less the available day: 4 - 3 is one day, read as tomorrow, and 7 -
  // 3 gives 4 days.
  const std::pair<const char*, const char*> answers[] = {{"Row0/Tile1", "Day2 is claimed"},
                                                         {"Row0/Tile3", "Day4 comes tomorrow"},
                                                         {"Row1/Tile6", "Day7 comes in 4 days"}};
  for (const auto& [tile, text] : answers) {
    game.Tap(tiles + tile);
    EXPECT_EQ(Toast(), text) << tile;
  }
  game.Tap(tiles + "Row0/Tile2");
  EXPECT_EQ(game.State()["windows"]["shown"], "DailyRewardClaimed");
  CloseLaunchWindows();
  game.Tap("Canvas/BottomBar/DailyButton");
  // After the claim the daily button has nothing to open and only answers with a toast, so the
  // window is opened directly to look at its tiles.
  WindowsManager::Instance->OnWindowOpen(
      game.GetScene().Find("Canvas/Windows/DailyReward")->GetComponent<WindowObject>());
  EXPECT_TRUE(ticked("Row0/Tile2")) << "the day just claimed";
}

TEST_F(TapAnswers, RefusedButtonsSayWhy) {
  game.WriteFile("LocalFileName", R"({"upgradesLevels":["Printing Speed:1"],"currentCoins":1.0})");
  game.Launch();
  CloseLaunchWindows();
  game.Tap("Canvas/BottomBar/UpgradesButton");
  // A copy taken before money is added, so the price used below is the one the refused tap saw.
  const auto row = game.State()["upgradeScreen"][0]["rows"][0];
  ASSERT_FALSE(row["buy"].get<bool>());
  EXPECT_TRUE(game.GetScene().Find("Canvas/Windows/Upgrades/Panel/Content0/Rows/Row0/Buy/Lock")->ActiveSelf())
      << "the grey face is not the only sign";
  game.Tap("Canvas/Windows/Upgrades/Panel/Content0/Rows/Row0/Buy");
  // Drops the dollar sign so that stod can read the number. This needs a price below a thousand,
  // since stod would stop at a suffix and lose the scale. The player holds 1 coin, so a price of
  // 10 would leave 9 to find.
  const std::string price = row["price"].get<std::string>().substr(1);
  EXPECT_EQ(Toast(), "$" + NumberSystem::OutputTwoNumbers(std::stod(price) - 1.0) + " more for Printing Speed");
  EconomyManager::Instance->AddMoney(1e9, false);
  // Gives the open window some frames to notice the new balance before the lock is checked.
  game.Run(0.1);
  EXPECT_FALSE(game.GetScene().Find("Canvas/Windows/Upgrades/Panel/Content0/Rows/Row0/Buy/Lock")->ActiveSelf());
  CloseLaunchWindows();

  GoldenPrinterManager::Instance->StartTimer(12.0);
  game.Tap("Canvas/BottomBar/GoldenPrinterButton");
  game.Run(1.0);
  game.Tap("Canvas/Windows/GoldenPrinter/Panel/Body/Claim");
  const std::string golden = Toast();
  // The timer was started at 12 hours and about a second has run, so hours and minutes are certain
  // while the seconds depend on the frames.
  EXPECT_EQ(golden.rfind("The prize is ready in 11:59:", 0), 0u) << golden;
}

TEST(ShortDuration, ReadsLikeTheHud) {
  // Part seconds round up before the split into units, so 59.5 becomes 60 and reads 1m 0s. Two
  // units at most are shown and hours are the largest: 18720 is 5 × 3600 + 12 × 60. Negative input
  // reads as zero, and 1e300 is held near a billion seconds, as 277777 × 3600 + 46 × 60 is
  // 999,999,960.
  const std::pair<double, const char*> cases[] = {{0, "0s"},         {0.2, "1s"},     {45, "45s"},
                                                  {59.5, "1m 0s"},   {200, "3m 20s"}, {3600, "1h 0m"},
                                                  {18720, "5h 12m"}, {-5, "0s"},      {1e300, "277777h 46m"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(ShortDuration(seconds), text) << seconds;
}

}  // namespace
}  // namespace sh

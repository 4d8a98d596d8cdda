// The upgrade screen in the real scene, worked by taps on its paths as a player would.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/IncomeModel.h"
#include "core/NumberSystem.h"
#include "persistence/SaveController.h"
#include "platform/ui/Widgets.h"
#include "shell/CameraController.h"
#include "shell/IncomeUI.h"
#include "shell/Shake.h"
#include "shell/WindowsManager.h"
#include "support/GameHarness.h"
#include "upgrades/UpgradeButtonUI.h"
#include "upgrades/UpgradeManagerUI.h"
#include "upgrades/UpgradesManagerUI.h"

namespace sh {
namespace {

constexpr const char* kOpen = "Canvas/BottomBar/UpgradesButton";
constexpr const char* kPanel = "Canvas/Windows/Upgrades/Panel";

std::string TabPath(int tab) { return std::string(kPanel) + "/Tabs/Tab" + std::to_string(tab); }
std::string RowPath(int tab, int row) {
  return std::string(kPanel) + "/Content" + std::to_string(tab) + "/Rows/Row" + std::to_string(row);
}
std::string BuyPath(int tab, int row) { return RowPath(tab, row) + "/Buy"; }

// A launch may greet the player with its own windows (the daily reward, offline earnings);
// these tests start from the workshop itself.
void CloseLaunchWindows() {
  while (WindowsManager::Instance && WindowsManager::Instance->IsAnyWindowOpen())
    WindowsManager::Instance->OnWindowClose();
}

class UpgradeScreen : public ::testing::Test {
 protected:
  void Launch(const std::string& save = "") {
    if (!save.empty()) game.WriteFile("LocalFileName", save);
    game.Launch();
    CloseLaunchWindows();
    screen = game.GetScene().FindObjectOfType<UpgradesManagerUI>();
    economy = EconomyManager::Instance;
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(economy, nullptr);
  }
  void Open() {
    game.Tap(kOpen);
    ASSERT_TRUE(WindowsManager::Instance->IsAnyWindowOpen());
  }

  SceneObject& At(const std::string& path) {
    SceneObject* object = game.GetScene().Find(path);
    if (!object) throw std::runtime_error("nothing at " + path);
    return *object;
  }
  UpgradeManagerUI& Row(int tab, int row) { return *At(RowPath(tab, row)).GetComponent<UpgradeManagerUI>(); }
  const std::string& Price(int tab, int row) { return Row(tab, row).Upgrade_Price->text; }
  bool BuyEnabled(int tab, int row) { return Row(tab, row).Upgrade_Button->interactable; }
  // The badge's number, or nothing while it is hidden.
  std::optional<std::string> Badge(int tab) {
    const UpgradeButtonUI& button = *At(TabPath(tab)).GetComponent<UpgradeButtonUI>();
    if (!button.AvailableBoostersUI->ActiveSelf()) return std::nullopt;
    return button.AvailableBoostersTextUI->text;
  }
  Color Tint(int tab) { return At(TabPath(tab)).GetComponent<Image>()->color; }

  // A change of money as the economy makes it: the value, then its event.
  void SetMoney(double money) {
    economy->currentMoney = money;
    economy->OnMoneyUpdates.Invoke();
  }
  SaveablePrinterUpgrade& Upgrade(const std::string& name) {
    return *GameManager::Instance->GetPrinterUpgradeByName(name);
  }
  int Sounds(const std::string& clip) {
    const auto& counts = game.Backend().Sound().PlayCounts();
    const auto it = counts.find(clip);
    return it == counts.end() ? 0 : it->second;
  }
  nlohmann::json Saved() { return nlohmann::json::parse(game.ReadFile("LocalFileName")); }

  // What a player should see against the model and the balance: each badge counts the
  // upgrades below their maximum whose next level is affordable, and each started row's
  // buy button is enabled exactly for those.
  void ExpectScreenFollowsMoney(bool singleLevelButtons = true) {
    const auto& categories = GameManager::Instance->UpgradesCategories;
    for (size_t tab = 0; tab < categories.size(); ++tab) {
      int affordable = 0;
      for (size_t row = 0; row < categories[tab].Category_Items.size(); ++row) {
        const SaveablePrinterUpgrade& upgrade = categories[tab].Category_Items[row];
        const bool can = upgrade.CurrentLevel < upgrade.PrinterUpgrade->Upgrade_MaxLevel &&
                         upgrade.GetUpgradePrice() <= economy->currentMoney;
        affordable += can;
        const UpgradeManagerUI& shown = Row(static_cast<int>(tab), static_cast<int>(row));
        if (singleLevelButtons && shown.HasStarted()) {
          EXPECT_EQ(shown.Upgrade_Button->interactable, can) << upgrade.GetUpgradeName();
        }
      }
      const std::optional<std::string> expected =
          affordable ? std::optional<std::string>(std::to_string(affordable)) : std::nullopt;
      EXPECT_EQ(Badge(static_cast<int>(tab)), expected) << "tab " << tab;
    }
  }

  test::GameHarness game;
  UpgradesManagerUI* screen = nullptr;
  EconomyManager* economy = nullptr;
};

// The whole screen, tapped by path: one level of every upgrade, each paid at the shown
// price, saved at once, and every badge and button right again before the tap returns.
TEST_F(UpgradeScreen, ScriptedRunBuysOneLevelOfEveryUpgrade) {
  Launch(R"({"currentCoins":400})");
  ASSERT_DOUBLE_EQ(economy->currentMoney, 400.0);
  Open();
  const auto& categories = GameManager::Instance->UpgradesCategories;
  ASSERT_EQ(categories.size(), 2u);
  double spent = 0;
  for (int tab = 0; tab < 2; ++tab) {
    game.Tap(TabPath(tab));
    EXPECT_TRUE(At(RowPath(tab, 0)).ActiveInHierarchy());
    EXPECT_FALSE(At(RowPath(1 - tab, 0)).ActiveInHierarchy());
    for (int row = 0; row < static_cast<int>(categories[tab].Category_Items.size()); ++row) {
      SaveablePrinterUpgrade& upgrade = *Row(tab, row).upgradeItem;
      const std::string name = upgrade.GetUpgradeName();
      SCOPED_TRACE(name);
      const int level = upgrade.CurrentLevel;
      const double price = upgrade.GetUpgradePrice();
      EXPECT_EQ(Price(tab, row), "$" + NumberSystem::OutputTwoNumbers(price));
      EXPECT_EQ(Row(tab, row).Upgrade_NameText->text, name);
      ASSERT_TRUE(BuyEnabled(tab, row));
      const double before = economy->currentMoney;
      const int upgradeSounds = Sounds("upgrade");

      game.Tap(BuyPath(tab, row));

      EXPECT_EQ(upgrade.CurrentLevel, level + 1);
      EXPECT_EQ(Row(tab, row).Level_NumberText->text, "Lvl " + std::to_string(level + 1));
      EXPECT_EQ(Price(tab, row), "$" + upgrade.GetUpgradePriceText());
      EXPECT_DOUBLE_EQ(economy->currentMoney, before - price);
      spent += price;
      EXPECT_EQ(Sounds("upgrade"), upgradeSounds + 1);
      const nlohmann::json saved = Saved();
      EXPECT_DOUBLE_EQ(saved["currentCoins"].get<double>(), economy->currentMoney);
      const auto& lines = saved["upgradesLevels"];
      EXPECT_NE(std::find(lines.begin(), lines.end(), name + ":" + std::to_string(level + 1)), lines.end());
      ExpectScreenFollowsMoney();
    }
  }
  const auto& printers = GameManager::Instance->SpawnedPrinters;
  ASSERT_EQ(printers.size(), 2u);
  EXPECT_FLOAT_EQ(printers[1]->WorldPosition().x, 3.0f);
  const auto* camera = game.GetScene().FindObjectOfType<CameraController>();
  EXPECT_EQ(camera->BoundsX[1], 3.0f);
  EXPECT_NEAR(economy->currentMoney, 400.0 - spent, 1e-9);

  game.Tap(std::string(kPanel) + "/Close");
  EXPECT_FALSE(WindowsManager::Instance->IsAnyWindowOpen());
}

// "Speed Of Sale" (maximum 15) is row 2 of the second tab; each case starts it at a saved
// level and gives money relative to the price of its next level.
struct BuyCase {
  const char* name;
  int savedLevel;
  double moneyTimesPrice;  // money = price * moneyTimesPrice + moneyOverPrice
  double moneyOverPrice;
  bool enabledBefore;
  int levelAfter;
  const char* priceAfter;  // null: the next level's price
  bool enabledAfter;
};

void PrintTo(const BuyCase& c, std::ostream* os) { *os << c.name; }

class BuyButton : public UpgradeScreen, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(BuyButton, FollowsLevelAndMoney) {
  const BuyCase& c = GetParam();
  Launch(R"({"upgradesLevels":["Speed Of Sale:)" + std::to_string(c.savedLevel) + R"("]})");
  SaveablePrinterUpgrade& upgrade = Upgrade("Speed Of Sale");
  const double money = upgrade.GetUpgradePrice() * c.moneyTimesPrice + c.moneyOverPrice;
  SetMoney(money);
  Open();
  game.Tap(TabPath(1));
  EXPECT_EQ(BuyEnabled(1, 2), c.enabledBefore);
  const bool buys = c.levelAfter != c.savedLevel;
  const double price = upgrade.GetUpgradePrice();
  const int upgradeSounds = Sounds("upgrade");

  game.Tap(BuyPath(1, 2));
  Row(1, 2).TryToUpgrade();  // what the button would do if it were not disabled

  EXPECT_EQ(upgrade.CurrentLevel, c.levelAfter);
  EXPECT_DOUBLE_EQ(economy->currentMoney, buys ? money - price : money);
  EXPECT_EQ(Sounds("upgrade"), upgradeSounds + (buys ? 1 : 0));
  EXPECT_EQ(Price(1, 2), c.priceAfter ? std::string(c.priceAfter) : "$" + upgrade.GetUpgradePriceText());
  EXPECT_EQ(BuyEnabled(1, 2), c.enabledAfter);
  ExpectScreenFollowsMoney();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuyButton,
    ::testing::Values(BuyCase{"ExactMoneyBuysAndLeavesZero", 0, 1, 0.0, true, 1, nullptr, false},
                      BuyCase{"ACentShortDoesNothing", 0, 1, -0.01, false, 0, nullptr, false},
                      // What is left pays the old price but not the new one: the badge,
                      // refreshed by the spend, must already see the bought level.
                      BuyCase{"TwiceThePriceLeavesTheNextLevelOutOfReach", 0, 2, 0.0, true, 1, nullptr,
                              false},
                      BuyCase{"LastLevelShowsMaxLevel", 14, 1, 1000.0, true, 15, "Max Level", false},
                      BuyCase{"AtMaxLevelStaysThere", 15, 1, 1000.0, false, 15, "Max Level", false},
                      BuyCase{"AboveMaxLevelIsNeverSold", 16, 1, 1000.0, false, 16, "Max Level", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpgradeScreen, BadgesCountAffordableUpgradesAndHideAtZero) {
  Launch();
  SetMoney(0);
  EXPECT_EQ(Badge(0), std::nullopt);
  EXPECT_EQ(Badge(1), std::nullopt);
  SetMoney(1e9);
  EXPECT_EQ(Badge(0), "3");
  EXPECT_EQ(Badge(1), "3");
  // Just the cheapest upgrade of the second tab, which is cheaper than all of the first.
  const double cheapest = Upgrade("Speed Of Sale").GetUpgradePrice();
  for (const SaveablePrinterUpgrade& u : GameManager::Instance->UpgradesCategories[0].Category_Items)
    ASSERT_GT(u.GetUpgradePrice(), cheapest);
  SetMoney(cheapest);
  EXPECT_EQ(Badge(0), std::nullopt);
  EXPECT_EQ(Badge(1), "1");
  SetMoney(0);
  EXPECT_EQ(Badge(1), std::nullopt);
}

TEST_F(UpgradeScreen, TabsTintTheSelectionAndRefreshTheirPanel) {
  Launch();
  EXPECT_EQ(Tint(0), screen->printerUpgradesButtonActiveColor);
  EXPECT_EQ(Tint(1), screen->printerUpgradesButtonInactiveColor);
  Open();
  game.Tap(TabPath(1));
  EXPECT_EQ(Tint(0), screen->printerUpgradesButtonInactiveColor);
  EXPECT_EQ(Tint(1), screen->printerUpgradesButtonActiveColor);
  EXPECT_FALSE(At(std::string(kPanel) + "/Content0").ActiveSelf());
  EXPECT_TRUE(At(std::string(kPanel) + "/Content1").ActiveSelf());
  game.Run(0.1);
  EXPECT_FALSE(BuyEnabled(1, 2));

  // Money that arrived without its event shows up when the selected tab is tapped again.
  economy->currentMoney = 1e9;
  game.Tap(TabPath(1));
  EXPECT_EQ(Tint(1), screen->printerUpgradesButtonActiveColor);
  EXPECT_TRUE(BuyEnabled(1, 2));
}

TEST_F(UpgradeScreen, OpeningTheWindowCatchesUpRowsThatWereHidden) {
  Launch();
  // A real gain while the rows have never been on screen, so none of them listens yet.
  economy->AddMoney(1e6, false);
  ASSERT_FALSE(Row(0, 0).HasStarted());
  Open();
  for (int row = 0; row < 3; ++row) EXPECT_TRUE(BuyEnabled(0, row)) << row;
}

// [SECTION] Buy modes: ×1, ×10 and Max on the toggle at the top of the window.

constexpr const char* kToggle = "Canvas/Windows/Upgrades/Panel/BuyMode/";

class BuyModes : public UpgradeScreen {
 protected:
  // Opens the second tab, where "Number Of Printers" is row 1 and "Speed Of Sale" row 2.
  void OpenShop(const char* mode) {
    Open();
    game.Tap(TabPath(1));
    game.Tap(std::string(kToggle) + mode);
  }
  int Saves() { return SaveController::Instance->saveCount; }
  std::string Mode() { return game.State()["upgradeBuyMode"].get<std::string>(); }
  // What `levels` single purchases from the current level cost, one price after the other.
  double PriceOf(const SaveablePrinterUpgrade& upgrade, int levels) {
    double total = 0;
    for (int i = 0; i < levels; ++i) total += upgrade.GetUpgradePriceAtLevel(upgrade.CurrentLevel + i);
    return total;
  }
};

// One ×10 tap and ten ×1 taps from the same game end in the same game: levels, printers,
// camera range, money and the saved record. The ×10 tap is one purchase: one save, one sound.
TEST_F(BuyModes, TenAtOnceEqualsTenSingleTaps) {
  const std::string start = R"({"currentCoins":1000000})";
  Launch(start);
  OpenShop("X10");
  EXPECT_EQ(Mode(), "x10");
  SaveablePrinterUpgrade& printers = Upgrade("Number Of Printers");
  const double tenPrice = PriceOf(printers, 10);
  EXPECT_EQ(Price(1, 1), "$" + NumberSystem::OutputTwoNumbers(tenPrice));
  EXPECT_EQ(Row(1, 1).Level_NumberText->text, "Lvl 1 → 11");
  const int saves = Saves();
  game.Tap(BuyPath(1, 1));
  EXPECT_EQ(Saves(), saves + 1);
  // The host's sound counts run on across launches.
  const int bulkSounds = Sounds("upgrade");
  EXPECT_EQ(bulkSounds, 1);
  const int bulkLevel = printers.CurrentLevel;
  const double bulkMoney = economy->currentMoney;
  const size_t bulkPrinters = GameManager::Instance->SpawnedPrinters.size();
  const float bulkBound = game.GetScene().FindObjectOfType<CameraController>()->BoundsX[1];
  const nlohmann::json bulkSave = Saved();
  EXPECT_EQ(bulkLevel, 11);
  EXPECT_EQ(bulkPrinters, 11u);
  EXPECT_DOUBLE_EQ(bulkMoney, 1000000.0 - tenPrice);

  // The same start again; the toggle remembers ×10 across the launch.
  game.Kill();
  Launch(start);
  Open();
  game.Tap(TabPath(1));
  EXPECT_EQ(Mode(), "x10");
  EXPECT_EQ(Row(1, 1).Level_NumberText->text, "Lvl 1 → 11");
  game.Tap(std::string(kToggle) + "X1");
  EXPECT_EQ(Row(1, 1).Level_NumberText->text, "Lvl 1");
  EXPECT_EQ(Price(1, 1), "$" + Upgrade("Number Of Printers").GetUpgradePriceText());
  for (int tap = 0; tap < 10; ++tap) game.Tap(BuyPath(1, 1));
  EXPECT_EQ(Sounds("upgrade"), bulkSounds + 10);
  EXPECT_EQ(Upgrade("Number Of Printers").CurrentLevel, bulkLevel);
  EXPECT_DOUBLE_EQ(economy->currentMoney, bulkMoney);
  EXPECT_EQ(GameManager::Instance->SpawnedPrinters.size(), bulkPrinters);
  EXPECT_EQ(game.GetScene().FindObjectOfType<CameraController>()->BoundsX[1], bulkBound);
  const nlohmann::json singleSave = Saved();
  EXPECT_EQ(singleSave["upgradesLevels"], bulkSave["upgradesLevels"]);
  EXPECT_DOUBLE_EQ(singleSave["currentCoins"].get<double>(), bulkSave["currentCoins"].get<double>());
  ExpectScreenFollowsMoney();
}

// "Speed Of Sale" (maximum 15) from a saved level, in one mode, with money counted in
// levels: money = the price of `paidLevels` levels + `share` of the price of the one after.
struct ModeCase {
  const char* name;
  const char* mode;
  int savedLevel;
  int paidLevels;
  double share;
  int offered;  // levels the row offers before the tap
  bool buys;
  int levelAfter;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class BuyModeCase : public BuyModes, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(BuyModeCase, OffersAndBuysTheLevelsTheMoneyAndTheMaximumAllow) {
  const ModeCase& c = GetParam();
  Launch(R"({"upgradesLevels":["Speed Of Sale:)" + std::to_string(c.savedLevel) + R"("]})");
  SaveablePrinterUpgrade& upgrade = Upgrade("Speed Of Sale");
  const int maxLevel = upgrade.PrinterUpgrade->Upgrade_MaxLevel;
  ASSERT_EQ(maxLevel, 15);
  const double money =
      PriceOf(upgrade, c.paidLevels) + c.share * upgrade.GetUpgradePriceAtLevel(c.savedLevel + c.paidLevels);
  SetMoney(money);
  OpenShop(c.mode);
  const double price = PriceOf(upgrade, c.offered);
  const std::string level = "Lvl " + std::to_string(c.savedLevel);
  if (std::string(c.mode) == "X1") {
    EXPECT_EQ(Price(1, 2), "$" + upgrade.GetUpgradePriceText());
    EXPECT_EQ(Row(1, 2).Level_NumberText->text, level);
  } else if (c.offered > 0) {
    EXPECT_EQ(Price(1, 2), "$" + NumberSystem::OutputTwoNumbers(price));
    // Max also says how many levels the money reaches on this one row.
    const std::string reach = std::string(c.mode) != "Max" ? ""
                              : c.offered == 1             ? " (1 level)"
                                                           : " (" + std::to_string(c.offered) + " levels)";
    EXPECT_EQ(Row(1, 2).Level_NumberText->text,
              level + " → " + std::to_string(c.savedLevel + c.offered) + reach);
  } else {
    EXPECT_EQ(Price(1, 2), "Max Level");
  }
  EXPECT_EQ(BuyEnabled(1, 2), c.buys);
  const int saves = Saves();

  game.Tap(BuyPath(1, 2));

  EXPECT_EQ(upgrade.CurrentLevel, c.levelAfter);
  EXPECT_EQ(Saves(), saves + (c.buys ? 1 : 0));
  EXPECT_EQ(Sounds("upgrade"), c.buys ? 1 : 0);
  if (c.buys) {
    EXPECT_DOUBLE_EQ(economy->currentMoney, money - price);
  } else {
    EXPECT_EQ(economy->currentMoney, money);
  }
  // A refused tap below the maximum is answered; at the maximum there is nothing to ask for.
  EXPECT_EQ(Sounds("refusal"), !c.buys && c.offered > 0 ? 1 : 0);
  if (c.levelAfter == maxLevel) {
    EXPECT_EQ(Price(1, 2), "Max Level");
  }
  // Badges count single levels in every mode; the buttons of ×10 and Max follow their sums.
  ExpectScreenFollowsMoney(std::string(c.mode) == "X1");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuyModeCase,
    ::testing::Values(ModeCase{"MaxBuysWhatTheMoneyPaysFor", "Max", 2, 5, 0.5, 5, true, 7},
                      ModeCase{"MaxWithExactlyTheSum", "Max", 0, 4, 0.0, 4, true, 4},
                      ModeCase{"MaxStopsAtTheMaximum", "Max", 12, 3, 100.0, 3, true, 15},
                      ModeCase{"MaxWithoutOneLevelOffersOneAndRefuses", "Max", 2, 0, 0.99, 1, false, 2},
                      ModeCase{"MaxAtTheMaximum", "Max", 15, 0, 100.0, 0, false, 15},
                      ModeCase{"TenNearTheMaximumBuysWhatIsLeft", "X10", 10, 5, 1.0, 5, true, 15},
                      ModeCase{"TenShortOfTheLastLevelRefuses", "X10", 3, 9, 0.99, 10, false, 3},
                      ModeCase{"OneLevelIsTheSingleSequence", "X1", 4, 1, 0.0, 1, true, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// Badges count single levels whatever the mode: a level within reach counts although the
// ×10 button next to it stays grey.
TEST_F(BuyModes, BadgesKeepCountingSingleLevels) {
  Launch();
  SaveablePrinterUpgrade& sale = Upgrade("Speed Of Sale");
  OpenShop("X10");
  SetMoney(sale.GetUpgradePrice());
  EXPECT_EQ(Badge(1), "1");
  EXPECT_FALSE(BuyEnabled(1, 2));
  Image& face = *At(BuyPath(1, 2)).GetComponent<Image>();
  EXPECT_EQ(face.color, Row(1, 2).unavailableFaceColor);
  SetMoney(PriceOf(sale, 10));
  EXPECT_TRUE(BuyEnabled(1, 2));
  EXPECT_EQ(face.color, Row(1, 2).buyableFaceColor);
  EXPECT_NE(face.color, Row(1, 2).unavailableFaceColor);
}

TEST_F(BuyModes, ARefusedTapShakesThePriceAndSoundsSoftly) {
  Launch();
  OpenShop("X1");
  SetMoney(0);
  const Vec3 rest = At(BuyPath(1, 2) + "/Price").transform.localPosition;
  game.Tap(BuyPath(1, 2));
  EXPECT_EQ(Sounds("refusal"), 1);
  EXPECT_EQ(Sounds("upgrade"), 0);
  EXPECT_TRUE(At(BuyPath(1, 2) + "/Price").GetComponent<Shake>()->IsPlaying());
  game.Run(0.5);
  EXPECT_EQ(At(BuyPath(1, 2) + "/Price").transform.localPosition, rest) << "back where it stood";
  // A tap that buys and leaves the button grey is a purchase, not a refusal.
  SetMoney(Upgrade("Speed Of Sale").GetUpgradePrice());
  game.Tap(BuyPath(1, 2));
  EXPECT_EQ(Sounds("upgrade"), 1);
  EXPECT_EQ(Sounds("refusal"), 1);
  EXPECT_FALSE(BuyEnabled(1, 2));
}

TEST_F(BuyModes, ADamagedRememberedModeReadsAsOneLevel) {
  for (const char* prefs : {R"({"ints":{},"strings":{"UpgradeBuyMode":"x7"}})",
                            R"({"ints":{"UpgradeBuyMode":10},"strings":{}})"}) {
    SCOPED_TRACE(prefs);
    if (game.Running()) game.Kill();
    game.WriteFile("preferences.json", prefs);
    Launch();
    EXPECT_EQ(Mode(), "x1");
    EXPECT_EQ(Row(1, 2).Level_NumberText->text, "Lvl 0");
  }
}

// [SECTION] Effect lines: what each row does now and after the purchase.

// With the shipped data and a new game, every row says what its next level gives, and after
// the purchase the game does what the row said: the line moves on by one level.
TEST_F(UpgradeScreen, EffectLinesSayWhatThePurchaseGives) {
  Launch(R"({"currentCoins":100000})");
  Open();
  struct Line {
    const char* label;
    const char* text;
  };
  const Line expected[2][3] = {{{"Print time", "Print time 8.0 s → 6.9 s"},
                                {"Sale bonus", "Sale bonus +0% → +5%"},
                                {"Objects per spool", "Objects per spool 3 → 4"}},
                               {{"Sale price", "Sale price ×1 → ×1.15"},
                                {"Printers", "Printers 1 → 2"},
                                {"Sale after", "Sale after 20 s → 19 s"}}};
  for (int tab = 0; tab < 2; ++tab) {
    game.Tap(TabPath(tab));
    for (int row = 0; row < 3; ++row) {
      const Line& line = expected[tab][row];
      EXPECT_EQ(Row(tab, row).Effect_Text->text, line.text);
      game.Tap(BuyPath(tab, row));
      const std::string before = line.text;
      const std::string promised = before.substr(before.find("→ ") + std::string("→ ").size());
      const std::string after = Row(tab, row).Effect_Text->text;
      EXPECT_EQ(after.rfind(std::string(line.label) + " " + promised + " →", 0), 0u)
          << before << ", then " << after;
    }
  }
  // What the game now does matches the promises.
  EXPECT_EQ(GameManager::Instance->SpawnedPrinters.size(), 2u);
  EXPECT_EQ(GameManager::Instance->GetSpeedSaleTime(), 19.0f);
  EXPECT_EQ(GameManager::Instance->GetCurrentFilamentCapacity(), 4);
  EXPECT_NEAR(GameManager::Instance->GetPrinterTime() / GameManager::Instance->GetPrintingSpeed(), 6.9f,
              0.05f);
}

TEST_F(UpgradeScreen, AtTheMaximumTheEffectLineSaysWhereTheUpgradeStands) {
  Launch(R"({"upgradesLevels":["Number Of Printers:20"]})");
  Open();
  game.Tap(TabPath(1));
  EXPECT_EQ(Row(1, 1).Effect_Text->text, "Printers 20");
  EXPECT_EQ(Price(1, 1), "Max Level");
}

// [SECTION] Income: what each purchase adds to the income per second, and the best buy.

double RestingIncome() {
  return income::IncomePerSecond(*GameManager::Instance, income::IncomeLevelsOf(*GameManager::Instance));
}

// Each row promises what its purchase adds to the income per second; after the tap the workshop
// earns that, and the money counter's income line says so.
TEST_F(UpgradeScreen, EachRowsGainIsWhatItsPurchaseAddsToTheIncome) {
  Launch(
      R"({"currentCoins":1000000,"upgradesLevels":["Printing Speed:12","Filament Length:5","Number Of Printers:3"]})");
  Open();
  for (int tab = 0; tab < 2; ++tab) {
    game.Tap(TabPath(tab));
    for (int row = 0; row < 3; ++row) {
      const std::string promised = Row(tab, row).Gain_Text->text;
      const double before = RestingIncome();
      game.Tap(BuyPath(tab, row));
      EXPECT_EQ(UpgradeManagerUI::GainText(before, RestingIncome()), promised)
          << Row(tab, row).upgradeItem->GetUpgradeName();
    }
  }
  EXPECT_EQ(Row(1, 2).Gain_Text->text, "+0 %/s") << "a shorter sale time earns no more per second";
  game.Tap(std::string(kPanel) + "/Close");
  game.Run(IncomeUI::kRefreshSeconds);
  EXPECT_EQ(At("Canvas/TopBar/Money/Income").GetComponent<Text>()->text,
            IncomeUI::IncomeText(income::IncomePerSecond(*GameManager::Instance)));
  EXPECT_EQ(game.State()["upgradeScreen"][1]["rows"][2]["gain"], "+0 %/s");
}

// The best buy is the level that adds the most income for its price, on whichever tab it is;
// what adds nothing is never the best buy, even when it is all that is left.
TEST_F(UpgradeScreen, TheBestBuyIsTaggedOnItsRowAndItsTab) {
  struct Case {
    const char* levels;
    const char* best;  // empty: none
  };
  const Case cases[] = {
      {R"("Printing Speed:1")", "Number Of Printers"},
      {R"("Printing Speed:30","Filament Type:15","Profit:50","Number Of Printers:20")", "Filament Length"},
      {R"("Printing Speed:30","Filament Type:15","Filament Length:20","Profit:50","Number Of Printers:20")",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    if (game.Running()) game.Kill();
    Launch(std::string(R"({"upgradesLevels":[)") + c.levels + "]}");
    Open();
    std::string tagged;
    for (int tab = 0; tab < 2; ++tab) {
      bool tabHolds = false;
      for (int row = 0; row < 3; ++row)
        if (Row(tab, row).BestBuyTag->ActiveSelf()) {
          EXPECT_TRUE(tagged.empty()) << "one best buy at a time";
          tagged = Row(tab, row).upgradeItem->GetUpgradeName();
          tabHolds = true;
        }
      EXPECT_EQ(At(TabPath(tab)).GetComponent<UpgradeButtonUI>()->BestBuyMark->ActiveSelf(), tabHolds);
    }
    EXPECT_EQ(tagged, c.best);
  }
}

}  // namespace
}  // namespace sh

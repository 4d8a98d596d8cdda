// The balance simulator on a new game: purchases come in time order at the prices the game
// asks, money follows from them, the payback policy saves up where the cheapest-first one does
// not, the command writes the report and its plots without touching the folder it reads, and
// no upgrade gets cheaper as it rises.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "support/GameHarness.h"
#include "tools/BalanceSimulator.h"

namespace sh {
namespace {

balance::BalanceRun Play(double hours, balance::Policy policy) {
  test::GameHarness harness;
  harness.Launch();
  return balance::Simulate(harness.Session(), {hours, policy});
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BalanceSimulator, ANewGameBuysInOrderAndEndsWithWhatItEarned) {
  const balance::BalanceRun run = Play(2, balance::Policy::kCheapest);
  ASSERT_FALSE(run.purchases.empty());
  EXPECT_LE(run.purchases.front().time, 60) << "the first purchase within a minute, as in the real game";
  for (size_t i = 1; i < run.purchases.size(); ++i)
    EXPECT_LE(run.purchases[i - 1].time, run.purchases[i].time);
  std::map<std::string, int> last;
  for (const balance::Purchase& p : run.purchases) {
    if (last.contains(p.upgrade)) {
      EXPECT_EQ(p.level, last[p.upgrade] + 1) << p.upgrade;
    }
    last[p.upgrade] = p.level;
  }
  ASSERT_GE(run.levelUps.size(), 2u);
  EXPECT_EQ(run.levelUps[0].level, 2);
  EXPECT_NEAR(run.levelUps[0].time, 45, 0.1) << "the level bar's 45 seconds";
  EXPECT_GT(run.money, 0);
  EXPECT_EQ(run.samples.size(), 241u);
  EXPECT_GT(run.samples.back().incomePerSecond, run.samples[10].incomePerSecond)
      << "income grows with upgrades";
}

TEST(BalanceSimulator, PaybackSavesForTheUpgradeThatRepaysSoonest) {
  const balance::BalanceRun cheapest = Play(1, balance::Policy::kCheapest);
  const balance::BalanceRun payback = Play(1, balance::Policy::kPayback);
  // "Speed Of Sale" adds no income in the long run, so the payback policy leaves it alone.
  const auto boughtSale = [](const balance::BalanceRun& run) {
    return std::any_of(run.purchases.begin(), run.purchases.end(),
                       [](const balance::Purchase& p) { return p.upgrade == upgrade_names::kSpeedOfSale; });
  };
  EXPECT_TRUE(boughtSale(cheapest));
  EXPECT_FALSE(boughtSale(payback));
  EXPECT_GT(payback.samples.back().incomePerSecond, 0);
}

TEST(BalanceSimulator, TheCommandWritesTheReportAndPlotsAndOnlyReadsTheDataFolder) {
  test::GameHarness saved;
  saved.Launch();
  saved.Run(5);
  saved.Session().Quit();
  const std::string before = saved.ReadFile("LocalFileName");

  const auto out = std::filesystem::path(saved.DataDir()).parent_path() / "balance-report";
  std::filesystem::create_directories(out);
  balance::BalanceCommand command;
  command.options.hours = 0.5;
  command.dataDir = saved.DataDir();
  command.reportPath = (out / "run.md").string();
  command.assetDir = SPOOLHAVEN_ASSET_DIR;
  ASSERT_EQ(balance::RunBalanceCommand(command), 0);
  const std::string report = Read(out / "run.md");
  EXPECT_NE(report.find("## Time to each upgrade level"), std::string::npos);
  EXPECT_NE(report.find("![money](run-money.svg)"), std::string::npos);
  for (const char* plot : {"run-money.svg", "run-income.svg"}) {
    const std::string svg = Read(out / plot);
    EXPECT_EQ(svg.rfind("<svg", 0), 0u) << plot;
    EXPECT_NE(svg.find("<polyline"), std::string::npos) << plot;
    EXPECT_NE(svg.find("</svg>"), std::string::npos) << plot;
  }
  EXPECT_EQ(saved.ReadFile("LocalFileName"), before);
  std::filesystem::remove_all(out);
}

// The month-long run found "Profit" paying the player for levels 31 to 36 and 41 to 46: the
// cost curve's cubic pieces between keys ten levels apart dipped below zero.
TEST(BalanceSimulator, EveryUpgradeCostsMoreAtEveryLevelUpToItsMaximum) {
  test::GameHarness harness;
  harness.Launch();
  for (PrinterUpgradeCategory& category : GameManager::Instance->UpgradesCategories)
    for (SaveablePrinterUpgrade& u : category.Category_Items) {
      const int start = u.CurrentLevel;
      double previous = 0;
      for (int level = 0; level <= u.PrinterUpgrade->Upgrade_MaxLevel; ++level) {
        u.CurrentLevel = level;
        EXPECT_GT(u.GetUpgradePrice(), previous) << u.GetUpgradeName() << " at level " << level;
        previous = u.GetUpgradePrice();
      }
      u.CurrentLevel = start;
    }
}

TEST(BalanceSimulator, DurationsReadAsAPlayerWouldSayThem) {
  EXPECT_EQ(balance::DurationText(45), "45 s");
  EXPECT_EQ(balance::DurationText(3 * 60 + 5), "3 min 05 s");
  EXPECT_EQ(balance::DurationText(3600 + 5 * 60), "1 h 05 min");
  EXPECT_EQ(balance::DurationText(2 * 86400 + 3 * 3600), "2 d 03 h");
}

}  // namespace
}  // namespace sh

// The balance simulator on a new game: purchases come in time order at the prices the game
// asks, money follows from them, the payback policy saves up where the cheapest-first one does
// not, the long stretches credited in one step earn what landing every object earns, prizes,
// daily rewards and merges come by the game's rules, the twice-daily player plays only in their
// visits, the command writes the report and its plots without touching the folder it reads,
// and no upgrade gets cheaper as it rises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "goals/Goals.h"
#include "merge/ObjectMergerManager.h"
#include "rewards/DailyReward.h"
#include "scene/WorkshopConfig.h"
#include "support/GameHarness.h"
#include "tools/BalanceSimulator.h"

namespace sh {
namespace {

balance::BalanceRun Play(double hours, balance::Policy policy) {
  test::GameHarness harness;
  harness.Launch();
  return balance::Simulate(harness.Session(), {hours, policy});
}

balance::BalanceRun Play(const balance::BalanceOptions& options) {
  test::GameHarness harness;
  harness.Launch();
  return balance::Simulate(harness.Session(), options);
}

constexpr double kHour = 3600, kDay = 86400;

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

TEST(BalanceSimulator, StretchesCreditedInOneStepEarnWhatLandingEveryObjectEarns) {
  balance::BalanceOptions options{12, balance::Policy::kPayback};
  options.rewards = false;
  const balance::BalanceRun skipped = Play(options);
  options.skipAbove = 0;
  const balance::BalanceRun landed = Play(options);
  EXPECT_NEAR(skipped.salesMoney / landed.salesMoney, 1.0, 0.005);
  EXPECT_NEAR(skipped.sales / landed.sales, 1.0, 0.005);
  ASSERT_EQ(skipped.purchases.size(), landed.purchases.size());
  for (size_t i = 0; i < landed.purchases.size(); ++i) {
    EXPECT_EQ(skipped.purchases[i].upgrade, landed.purchases[i].upgrade) << i;
    EXPECT_NEAR(skipped.purchases[i].time, landed.purchases[i].time, 0.01 * landed.purchases[i].time + 60)
        << i;
  }
}

// Six prizes in three days (3.6 s after the first launch, stored to the second, then every twelve
// hours): six level-1 objects merged as they
// come leave one of level 2 and one of level 3, after four merges, at merge level 3.
TEST(BalanceSimulator, PrizesComeEveryTwelveHoursAndEveryTwinIsMerged) {
  test::GameHarness harness;
  harness.Launch();
  const balance::BalanceRun run = balance::Simulate(harness.Session(), {72, balance::Policy::kPayback});
  ASSERT_EQ(run.prizes.size(), 6u);
  EXPECT_LE(run.prizes[0].time, 3.6);
  for (size_t i = 1; i < run.prizes.size(); ++i)
    EXPECT_NEAR(run.prizes[i].time - run.prizes[i - 1].time, 12 * kHour, 1);
  for (const balance::Prize& p : run.prizes)
    EXPECT_TRUE((p.money == 5000 && p.gems == 0) || (p.money == 0 && p.gems == 5));
  std::vector<int> left = ObjectMergerManager::Instance->currentObjects;
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<int>{2, 3}));
  EXPECT_EQ(ObjectMergerManager::Instance->currentLevel, 3);
  ASSERT_EQ(run.merges.size(), 4u);
  EXPECT_EQ(
      std::count_if(run.merges.begin(), run.merges.end(), [](const auto& m) { return m.raisedMergeLevel; }),
      2);
  EXPECT_DOUBLE_EQ(run.merges[0].time, run.prizes[1].time) << "the second prize makes the first twin";
}

// A player who never leaves claims once a day: the seven days in order, then the first again.
TEST(BalanceSimulator, DailyRewardsComeRoundTheCycle) {
  test::GameHarness harness;
  harness.Launch();
  const balance::BalanceRun run =
      balance::Simulate(harness.Session(), {9 * 24 + 1, balance::Policy::kPayback});
  ASSERT_EQ(run.dailyClaims.size(), 10u);
  const auto& rewards = DailyReward::Instance->DailyRewards;
  for (size_t i = 0; i < run.dailyClaims.size(); ++i) {
    const balance::DailyClaim& claim = run.dailyClaims[i];
    EXPECT_EQ(claim.day, static_cast<int>(i % 7) + 1);
    const DailyRewardObject& reward = rewards[static_cast<size_t>(claim.day - 1)];
    EXPECT_EQ(reward.RewardType == DailyRewardType::Gems ? claim.gems : claim.money, reward.Amount) << i;
    if (i > 0) {
      EXPECT_GE(claim.time - run.dailyClaims[i - 1].time, kDay);
    }
  }
}

// Ten minutes twice a day: everything the player does falls inside a visit, time away is paid at
// every launch but the first (at most two hours of the game's "Cup" formula), and a day's reward
// waits a whole day after the last claim.
TEST(BalanceSimulator, TheTwiceDailyPlayerPlaysOnlyInTheirVisits) {
  const balance::BalanceRun run = Play(4 * 24, balance::Policy::kTwiceDaily);
  ASSERT_EQ(run.visits.size(), 8u);
  const auto inVisit = [&](double t) {
    return std::any_of(run.visits.begin(), run.visits.end(),
                       [&](const balance::Visit& v) { return t >= v.start && t <= v.end; });
  };
  for (size_t i = 0; i < run.visits.size(); ++i) {
    EXPECT_NEAR(run.visits[i].end - run.visits[i].start, 600, 1e-6);
    EXPECT_NEAR(run.visits[i].start, i * 12 * kHour, 30 * 60 + 1e-6);
  }
  for (const balance::Purchase& p : run.purchases) EXPECT_TRUE(inVisit(p.time)) << p.time;
  for (const balance::Merge& m : run.merges) EXPECT_TRUE(inVisit(m.time)) << m.time;
  for (const balance::LevelUp& l : run.levelUps) EXPECT_TRUE(inVisit(l.time)) << l.time;
  ASSERT_EQ(run.offline.size(), run.visits.size() - 1);
  for (const balance::OfflinePayment& o : run.offline) {
    EXPECT_GT(o.money, 0);
    EXPECT_GT(o.awaySeconds, 10 * kHour);
  }
  ASSERT_GE(run.dailyClaims.size(), 2u);
  for (size_t i = 1; i < run.dailyClaims.size(); ++i)
    EXPECT_GE(run.dailyClaims[i].time - run.dailyClaims[i - 1].time, kDay);
  EXPECT_LT(run.sales, Play(4 * 24, balance::Policy::kPayback).sales / 20)
      << "the line stands between visits";
}

// Three days of the long game: every rebuild draws up at least one blueprint, the new workshop
// opens with a new game's money, levels and player level and keeps the merge board and gems,
// and its sales pay the bonus of the blueprints in all; perks never cost more than there were.
TEST(BalanceSimulator, TheLongGameRebuildsWhenItPaysAndKeepsWhatThePlayerWon) {
  test::GameHarness harness;
  harness.Launch();
  balance::BalanceOptions options{72, balance::Policy::kPayback};
  options.rebuild = true;
  const balance::BalanceRun run = balance::Simulate(harness.Session(), options);
  ASSERT_GE(run.rebuilds.size(), 2u);
  const workshop::Rules rules = ReadWorkshopRules(harness.Session().Config());
  int blueprints = 0;
  for (const balance::Rebuild& r : run.rebuilds) {
    EXPECT_GE(r.gained, 1);
    blueprints += r.gained;
    EXPECT_EQ(r.blueprints, blueprints);
    EXPECT_DOUBLE_EQ(r.bonus, workshop::IncomeBonus(rules, blueprints));
    // Each rebuild reopens at the start: the purchases after it begin from the starting levels.
    const auto next = std::find_if(run.purchases.begin(), run.purchases.end(),
                                   [&](const balance::Purchase& p) { return p.time >= r.time; });
    if (next != run.purchases.end() && next->upgrade == "Number Of Printers") {
      EXPECT_LE(next->level, 6);
    }
  }
  EXPECT_DOUBLE_EQ(GameManager::Instance->IncomeBonus, workshop::IncomeBonus(rules, blueprints));
  EXPECT_DOUBLE_EQ(GameManager::Instance->PriceScale, workshop::PriceScale(rules, blueprints));
  int spent = 0;
  for (const balance::PerkPurchase& p : run.perks) spent += p.cost;
  EXPECT_LE(spent, blueprints);
  EXPECT_GT(EconomyManager::Instance->currentGems, 0) << "gems outlive the workshops";
  EXPECT_GE(ObjectMergerManager::Instance->currentLevel, 3) << "so does the merge level";
  const double last = run.rebuilds.back().time;
  EXPECT_TRUE(
      std::any_of(run.merges.begin(), run.merges.end(), [&](const auto& m) { return m.time > last; }) ||
      last > 60 * kHour);

  // The rebuild milestones count the rebuilds, and a time warp pays its length of the income of
  // the workshop it is bought in: at most that of the next sample, the income only rising
  // within a workshop (a bought upgrade, a merge).
  for (const MilestoneDefinition& m : run.milestones) {
    if (m.kind != GoalKind::Rebuilds || m.target > static_cast<double>(run.rebuilds.size())) continue;
    const double due = run.rebuilds[static_cast<size_t>(m.target) - 1].time;
    EXPECT_TRUE(std::any_of(run.milestoneClaims.begin(), run.milestoneClaims.end(),
                            [&](const balance::MilestoneClaim& c) { return c.id == m.id && c.time >= due; }))
        << m.id;
  }
  int warps = 0;
  for (const balance::ShopPurchase& p : run.shopPurchases) {
    const auto item = std::find_if(run.shopItems.begin(), run.shopItems.end(),
                                   [&](const ShopItemDefinition& i) { return i.id == p.id; });
    ASSERT_NE(item, run.shopItems.end());
    if (item->kind != ShopItemKind::TimeWarp) continue;
    const auto sample = std::find_if(run.samples.begin(), run.samples.end(),
                                     [&](const balance::Sample& s) { return s.time >= p.time; });
    const bool rebuiltBefore = std::any_of(run.rebuilds.begin(), run.rebuilds.end(), [&](const auto& r) {
      return r.time >= p.time && sample != run.samples.end() && r.time <= sample->time;
    });
    if (sample == run.samples.end() || rebuiltBefore || !(p.time > run.rebuilds.front().time)) continue;
    EXPECT_LE(p.money, item->hours * kHour * sample->incomePerSecond * 1.001) << "at " << p.time;
    ++warps;
  }
  EXPECT_GT(warps, 0) << "time warps bought in a rebuilt workshop";
}

TEST(BalanceSimulator, ASavedWorkshopPlaysOnWithItsBlueprints) {
  test::GameHarness harness;
  harness.WriteFile("workshop.json",
                    "{\"workshop\": 3, \"blueprints\": 10, \"perks\": {\"goldenHours\": 1}}");
  harness.Launch();
  balance::BalanceOptions options{1, balance::Policy::kPayback};
  options.rebuild = true;
  const balance::BalanceRun run = balance::Simulate(harness.Session(), options);
  ASSERT_FALSE(run.samples.empty());
  EXPECT_EQ(run.samples.front().blueprints, 10);
  EXPECT_DOUBLE_EQ(GameManager::Instance->IncomeBonus, std::pow(1.5, 10));
  EXPECT_TRUE(run.perks.empty() || run.perks.front().perk != "goldenHours" || run.perks.front().level == 2)
      << "the perks it holds are not bought again";
}

TEST(BalanceSimulator, GoalsAreReadFromTheRunsEvents) {
  balance::BalanceRun run;
  run.purchases = {{1 * kHour, "Profit", 2, 10}, {30 * kHour, "Profit", 3, 10}};
  run.merges = {{40 * kHour, 2, true}};
  EXPECT_DOUBLE_EQ(balance::LongestIdleStretch(run, kDay, 50 * kHour), 10 * kHour) << "between two actions";
  EXPECT_DOUBLE_EQ(balance::LongestIdleStretch(run, kDay, 60 * kHour), 20 * kHour) << "the merge to the end";
  for (int day = 1; day <= 14; ++day) {
    balance::Sample s{};
    s.time = day * kDay;
    s.earned = day * day * kDay;  // the day's earnings grow by 2 a second each day
    run.daily.push_back(s);
  }
  // Days of the calendar, from a start at nine in the morning: claims on days 0, 2 and 5 of
  // six leave days 3 and 4 without one.
  run.options.hours = 6 * 24;
  run.startOfDay = 9 * kHour;
  const std::vector<double> claims = {1 * kHour, 2 * kDay, 5 * kDay - 10 * kHour};
  EXPECT_EQ(balance::LongestRunOfDaysWithout(run, claims), 2);
  EXPECT_EQ(balance::LongestRunOfDaysWithout(run, {}), 7) << "the start's day and six more";
  const std::vector<double> weeks = balance::WeeklyIncome(run);
  ASSERT_EQ(weeks.size(), 2u);
  EXPECT_DOUBLE_EQ(weeks[0], 13.0);  // 49 - 36
  EXPECT_DOUBLE_EQ(weeks[1], 27.0);  // 196 - 169
}

// The milestones and the shop of assets/game.json for the player who comes twice a day for
// three months: a milestone to claim at least every other day, something bought at least every
// third day, each claim and purchase made in a visit and paid for by the gems held, and no
// milestone paid twice.
TEST(BalanceSimulator, TheShippedMilestonesAndShopKeepTheirPaceForTheTwiceDailyPlayer) {
  balance::BalanceOptions options{90 * 24, balance::Policy::kTwiceDaily};
  const balance::BalanceRun run = Play(options);
  std::vector<double> claims, purchases;
  std::set<std::string> claimed;
  const auto inVisit = [&](double t) {
    return std::any_of(run.visits.begin(), run.visits.end(),
                       [&](const balance::Visit& v) { return t >= v.start && t <= v.end; });
  };
  for (const balance::MilestoneClaim& c : run.milestoneClaims) {
    claims.push_back(c.time);
    EXPECT_TRUE(claimed.insert(c.id).second) << c.id << " twice";
    EXPECT_TRUE(inVisit(c.time)) << c.id;
  }
  int spent = 0;
  for (const balance::ShopPurchase& p : run.shopPurchases) {
    purchases.push_back(p.time);
    spent += p.gems;
    EXPECT_TRUE(inVisit(p.time)) << p.id;
  }
  EXPECT_LE(balance::LongestRunOfDaysWithout(run, claims), 1) << "a milestone at least every other day";
  EXPECT_LE(balance::LongestRunOfDaysWithout(run, purchases), 2) << "a purchase at least every third day";
  EXPECT_GE(claims.size(), 45u);
  EXPECT_EQ(run.gems, run.gemsEarned - spent);

  // Without them the same player gathers gems that buy nothing, as before.
  options.goals = false;
  const balance::BalanceRun plain = Play(options);
  EXPECT_TRUE(plain.milestoneClaims.empty());
  EXPECT_TRUE(plain.shopPurchases.empty());
  EXPECT_EQ(plain.dailyClaims.size(), run.dailyClaims.size());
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

#include "goals/Goals.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/NumberSystem.h"

namespace sh {
namespace {

constexpr std::array<std::pair<GoalKind, std::string_view>, 18> kKindNames{{
    {GoalKind::Sales, "sales"},
    {GoalKind::MoneyEarned, "moneyEarned"},
    {GoalKind::Merges, "merges"},
    {GoalKind::LevelUps, "levelUps"},
    {GoalKind::HoursPlayed, "hoursPlayed"},
    {GoalKind::Printers, "printers"},
    {GoalKind::PlayerLevel, "playerLevel"},
    {GoalKind::MergeLevel, "mergeLevel"},
    {GoalKind::UpgradeLevel, "upgradeLevel"},
    {GoalKind::DailyClaims, "dailyClaims"},
    {GoalKind::DailyStreak, "dailyStreak"},
    {GoalKind::GoldenPrizes, "goldenPrizes"},
    {GoalKind::BoostTaps, "boostTaps"},
    {GoalKind::BoostFactor, "boostFactor"},
    {GoalKind::IncomePerSecond, "incomePerSecond"},
    {GoalKind::OwnedObjects, "ownedObjects"},
    {GoalKind::ShopPurchases, "shopPurchases"},
    {GoalKind::Rebuilds, "rebuilds"},
}};

constexpr std::array<std::pair<ShopItemKind, std::string_view>, 4> kItemNames{{
    {ShopItemKind::TimeWarp, "timeWarp"},
    {ShopItemKind::MergeObject, "mergeObject"},
    {ShopItemKind::GoldenPrinterNow, "goldenPrinterNow"},
    {ShopItemKind::Turbo, "turbo"},
}};

// Whole counts with thousands separated ("1,000"), and the game's short form from a million
// on ("2.5M"), so a row stays one line.
std::string Count(double value) {
  const double whole = std::floor(std::max(value, 0.0));
  if (whole >= 1e6) return NumberSystem::Output(whole);
  std::string digits = fmt::format("{:.0f}", whole);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return digits;
}

// The short form ("$10K", "$1.5M"): a target reads as a round figure.
std::string Money(double value) { return "$" + NumberSystem::Output(value); }

std::string Plural(double count, const char* one, const char* many) {
  return Count(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::optional<GoalKind> GoalKindFromName(std::string_view name) {
  for (const auto& [kind, n] : kKindNames)
    if (n == name) return kind;
  return std::nullopt;
}

std::string_view GoalKindName(GoalKind kind) {
  for (const auto& [k, n] : kKindNames)
    if (k == kind) return n;
  return "";
}

std::optional<ShopItemKind> ShopItemKindFromName(std::string_view name) {
  for (const auto& [kind, n] : kItemNames)
    if (n == name) return kind;
  return std::nullopt;
}

double ProgressOf(const MilestoneDefinition& m, const GoalFacts& f) {
  switch (m.kind) {
    case GoalKind::Sales:
      return f.sales;
    case GoalKind::MoneyEarned:
      return f.moneyEarned;
    case GoalKind::Merges:
      return f.merges;
    case GoalKind::LevelUps:
      return f.levelUps;
    case GoalKind::HoursPlayed:
      return f.secondsPlayed / 3600.0;
    case GoalKind::Printers:
      return f.printers;
    case GoalKind::PlayerLevel:
      return f.playerLevel;
    case GoalKind::MergeLevel:
      return f.mergeLevel;
    case GoalKind::UpgradeLevel: {
      const auto found = f.upgradeLevels.find(m.upgrade);
      return found == f.upgradeLevels.end() ? 0.0 : found->second;
    }
    case GoalKind::DailyClaims:
      return f.dailyClaims;
    case GoalKind::DailyStreak:
      return f.bestStreak;
    case GoalKind::GoldenPrizes:
      return f.goldenPrizes;
    case GoalKind::BoostTaps:
      return f.boostTaps;
    case GoalKind::BoostFactor:
      return f.boostFactor;
    case GoalKind::IncomePerSecond:
      return f.incomePerSecond;
    case GoalKind::OwnedObjects:
      return f.ownedObjects;
    case GoalKind::ShopPurchases:
      return f.shopPurchases;
    case GoalKind::Rebuilds:
      return f.rebuilds;
  }
  return 0.0;
}

bool IsReached(const MilestoneDefinition& m, const GoalFacts& f) {
  // The booster's factor is a float that settles a hair under its cap.
  const double slack = m.kind == GoalKind::BoostFactor ? 1e-4 : 0.0;
  return ProgressOf(m, f) + slack >= m.target;
}

std::string MilestoneTask(const MilestoneDefinition& m, const std::vector<std::string>& objectNames) {
  const double t = m.target;
  switch (m.kind) {
    case GoalKind::Sales:
      return "Sell " + Plural(t, "object", "objects");
    case GoalKind::MoneyEarned:
      return "Earn " + Money(t) + " in all";
    case GoalKind::Merges:
      return "Merge " + Plural(t, "time", "times");
    case GoalKind::LevelUps:
      return "Take " + Plural(t, "level-up", "level-ups");
    case GoalKind::HoursPlayed:
      return "Play for " + Plural(t, "hour", "hours");
    case GoalKind::Printers:
      return "Run " + Plural(t, "printer", "printers");
    case GoalKind::PlayerLevel:
      return "Reach level " + Count(t);
    case GoalKind::MergeLevel: {
      const auto index = static_cast<size_t>(std::max(t, 1.0)) - 1;
      if (index < objectNames.size()) return "Unlock the " + objectNames[index];
      return "Reach merge level " + Count(t);
    }
    case GoalKind::UpgradeLevel:
      return "Raise " + m.upgrade + " to level " + Count(t);
    case GoalKind::DailyClaims:
      return "Claim " + Plural(t, "daily reward", "daily rewards");
    case GoalKind::DailyStreak:
      return "Claim the daily reward " + Plural(t, "day", "days") + " in a row";
    case GoalKind::GoldenPrizes:
      return "Open " + Plural(t, "golden prize", "golden prizes");
    case GoalKind::BoostTaps:
      return "Tap Boost " + Plural(t, "time", "times");
    case GoalKind::BoostFactor:
      return fmt::format("Push the boost to ×{:g}", t);
    case GoalKind::IncomePerSecond:
      return "Earn " + Money(t) + " a second";
    case GoalKind::OwnedObjects:
      return "Own " + Plural(t, "merge object", "merge objects") + " at once";
    case GoalKind::ShopPurchases:
      return "Buy " + Plural(t, "thing", "things") + " in the gem shop";
    case GoalKind::Rebuilds:
      return "Rebuild the workshop " + Plural(t, "time", "times");
  }
  return {};
}

std::string MilestoneProgressText(const MilestoneDefinition& m, const GoalFacts& f) {
  const double shown = std::min(ProgressOf(m, f), m.target);
  switch (m.kind) {
    case GoalKind::MoneyEarned:
    case GoalKind::IncomePerSecond:
      return Money(shown) + " / " + Money(m.target);
    case GoalKind::HoursPlayed:
      return fmt::format("{:.1f} / {} h", std::floor(shown * 10.0) / 10.0, Count(m.target));
    case GoalKind::BoostFactor:
      return fmt::format("×{:.1f} / ×{:g}", std::floor(shown * 10.0) / 10.0, m.target);
    default:
      return Count(shown) + " / " + Count(m.target);
  }
}

}  // namespace sh

/*
 * Turns a milestone and a snapshot of the player's facts into a counted value, a yes or no, a
 * share for the bar and the texts of its row. ProgressOf is the root: IsReached, ProgressShare and
 * MilestoneProgressText take the counted value from it, while MilestoneTask works from the
 * definition alone. Most numbers reach the texts through CountText and MoneyText, so large amounts
 * follow the notation set in NumberSystem. A new goal kind needs a row in the name table and a
 * case in both ProgressOf and MilestoneTask.
 */
#include "goals/Goals.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/NumberSystem.h"

namespace sh {
namespace {

// Read in both directions, by name and by kind. The size must equal the number of rows: a larger
// one would leave value-initialized pairs at the end, and an empty name would then be found as
// Sales.
constexpr std::array<std::pair<GoalKind, std::string_view>, 19> kGoalKindNames{{
    {GoalKind::Sales, "sales"},
    {GoalKind::MoneyEarned, "moneyEarned"},
    {GoalKind::Merges, "merges"},
    {GoalKind::LevelUps, "levelUps"},
    {GoalKind::HoursPlayed, "hoursPlayed"},
    {GoalKind::DaysPlayed, "daysPlayed"},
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

// The same rule on the size holds here: a spare pair would make an empty name read as TimeWarp.
constexpr std::array<std::pair<ShopItemKind, std::string_view>, 4> kShopItemNames{{
    {ShopItemKind::TimeWarp, "timeWarp"},
    {ShopItemKind::MergeObject, "mergeObject"},
    {ShopItemKind::GoldenPrinterNow, "goldenPrinterNow"},
    {ShopItemKind::Turbo, "turbo"},
}};

// Whole counts with thousands separated ("1,000"), and the game's short form from a million
// on ("2.5M"), so a row stays one line.
std::string CountText(double value) {
  // Rounded down, so 999.9 reads 999 and a count does not look complete early; negative values
  // read 0.
  const double whole = std::floor(std::max(value, 0.0));
  if (whole >= 1e6) return NumberSystem::Output(whole);
  std::string digits = fmt::format("{:.0f}", whole);
  // Walks from the right in steps of three: "123456" gets its comma at 3, "1000" at 1. Stopping
  // above 0 keeps a comma from the front of a three-digit number.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return digits;
}

// The short form ("$10K", "$1.5M"): a target reads as a round figure.
std::string MoneyText(double value) { return "$" + NumberSystem::Output(value); }

// Zero takes the plural word, as in "0 objects".
std::string PluralText(double count, const char* one, const char* many) {
  return CountText(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::optional<GoalKind> GoalKindFromName(std::string_view name) {
  for (const auto& [kind, n] : kGoalKindNames)
    if (n == name) return kind;
  return std::nullopt;
}

// The view points at a string literal of the table, so it stays valid after the call. A value
// outside the table gives an empty view.
std::string_view GoalKindName(GoalKind kind) {
  for (const auto& [k, n] : kGoalKindNames)
    if (k == kind) return n;
  return "";
}

std::optional<ShopItemKind> ShopItemKindFromName(std::string_view name) {
  for (const auto& [kind, n] : kShopItemNames)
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
      // The target is in hours, the fact in seconds: 5400 seconds count as 1.5.
      return f.secondsPlayed / 3600.0;
    case GoalKind::DaysPlayed:
      return f.daysPlayed;
    case GoalKind::Printers:
      return f.printers;
    case GoalKind::PlayerLevel:
      return f.playerLevel;
    case GoalKind::MergeLevel:
      return f.mergeLevel;
    case GoalKind::UpgradeLevel: {
      // Looked up with find because the facts are const; an upgrade name that is not among them
      // counts as level 0.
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
  // Reached for a value outside the enum, which then counts as no progress.
  return 0.0;
}

bool IsReached(const MilestoneDefinition& m, const GoalFacts& f) {
  // The booster's factor is a float that settles a hair under its cap.
  const double slack = m.kind == GoalKind::BoostFactor ? 1e-4 : 0.0;
  // With the slack, a factor of 2.99995 reaches a target of 3, as 2.99995 + 0.0001 is above it.
  // The other kinds compare exactly.
  return ProgressOf(m, f) + slack >= m.target;
}

double ProgressShare(const MilestoneDefinition& m, const GoalFacts& f) {
  if (IsReached(m, f)) return 1.0;
  // What every game starts with is no way at all: the resting boost, merge level 1, level 1.
  const bool fromOne =
      m.kind == GoalKind::BoostFactor || m.kind == GoalKind::MergeLevel || m.kind == GoalKind::PlayerLevel;
  const double from = fromOne ? 1.0 : 0.0;
  // Keeps the division below from a zero or negative span, for example a merge level target of 1
  // that is not reached. Written as a negation so that a NaN target ends here too.
  if (!(m.target > from)) return 0.0;
  // Merge level 3 on the way to 5 gives (3 - 1) / (5 - 1) = 0.5. The clamp covers a value below
  // the starting point.
  return std::clamp((ProgressOf(m, f) - from) / (m.target - from), 0.0, 1.0);
}

std::string MilestoneTask(const MilestoneDefinition& m, const std::vector<std::string>& objectNames) {
  const double t = m.target;
  switch (m.kind) {
    case GoalKind::Sales:
      return "Sell " + PluralText(t, "object", "objects");
    case GoalKind::MoneyEarned:
      return "Earn " + MoneyText(t) + " in all";
    case GoalKind::Merges:
      return t == 1 ? std::string("Merge once") : "Merge " + PluralText(t, "time", "times");
    case GoalKind::LevelUps:
      return "Take " + PluralText(t, "level-up", "level-ups");
    case GoalKind::HoursPlayed:
      return "Play for " + PluralText(t, "hour", "hours");
    case GoalKind::DaysPlayed:
      return "Play on " + PluralText(t, "day", "different days");
    case GoalKind::Printers:
      return "Run " + PluralText(t, "printer", "printers");
    case GoalKind::PlayerLevel:
      return "Reach level " + CountText(t);
    case GoalKind::MergeLevel: {
      // Merge level 4 is the name at index 3. Raising the target to at least 1 first keeps the
      // unsigned subtraction from wrapping round to a huge index.
      const auto index = static_cast<size_t>(std::max(t, 1.0)) - 1;
      // Without a name for the level, as with the default empty list, the text falls back to the
      // number.
      if (index < objectNames.size()) return "Unlock the " + objectNames[index];
      return "Reach merge level " + CountText(t);
    }
    case GoalKind::UpgradeLevel:
      return "Raise " + m.upgrade + " to level " + CountText(t);
    case GoalKind::DailyClaims:
      return "Claim " + PluralText(t, "daily reward", "daily rewards");
    case GoalKind::DailyStreak:
      return "Claim the daily reward " + PluralText(t, "day", "days") + " in a row";
    case GoalKind::GoldenPrizes:
      return "Open " + PluralText(t, "golden prize", "golden prizes");
    case GoalKind::BoostTaps:
      return "Tap Boost " + PluralText(t, "time", "times");
    case GoalKind::BoostFactor:
      // The g format drops trailing zeros: 3 reads ×3 and 2.5 reads ×2.5.
      return fmt::format("Push the boost to ×{:g}", t);
    case GoalKind::IncomePerSecond:
      return "Earn " + MoneyText(t) + " a second";
    case GoalKind::OwnedObjects:
      return "Own " + PluralText(t, "merge object", "merge objects") + " at once";
    case GoalKind::ShopPurchases:
      return "Buy " + PluralText(t, "thing", "things") + " in the gem shop";
    case GoalKind::Rebuilds:
      return t == 1 ? std::string("Rebuild the workshop once")
                    : "Rebuild the workshop " + PluralText(t, "time", "times");
  }
  return {};
}

std::string MilestoneProgressText(const MilestoneDefinition& m, const GoalFacts& f) {
  // Capped at the target, so 1,200 sales toward 1,000 read "1,000 / 1,000".
  const double shown = std::min(ProgressOf(m, f), m.target);
  switch (m.kind) {
    case GoalKind::MoneyEarned:
    case GoalKind::IncomePerSecond:
      return MoneyText(shown) + " / " + MoneyText(m.target);
    case GoalKind::HoursPlayed:
      // Cut to tenths before formatting, which would round by itself: 9.97 hours must read 9.9,
      // not 10.0 beside a target of 10.
      return fmt::format("{:.1f} / {} h", std::floor(shown * 10.0) / 10.0, CountText(m.target));
    case GoalKind::BoostFactor:
      return fmt::format("×{:.1f} / ×{:g}", std::floor(shown * 10.0) / 10.0, m.target);
    default:
      return CountText(shown) + " / " + CountText(m.target);
  }
}

}  // namespace sh

/*
 * Computes worth, blueprints and perk effects from the rules, state and game passed in, and
 * changes none of them. Worth gives money, BlueprintsFor divides it by the opening object's value
 * to get Cups, and BlueprintsReached turns those into a total; WorthForNext goes the other way,
 * from a count back to money. Both directions rest on CupsForNext, so the shown target and the
 * award agree. OpenedAt likewise serves both NewWorkshopLevels and Worth, so levels given at the
 * opening are not counted as bought.
 */
#include "workshop/WorkshopRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/GameManager.h"

namespace sh::workshop {
namespace {

// Far beyond any worth a double holds at any sensible step; the loops below stop here.
constexpr int kMostBlueprints = 1'000'000;

// "Number Of Printers:5" into its name and level; false for a line that is not one.
bool SplitLevelLine(const std::string& line, std::string_view& name, int& level) {
  // Splits at the first colon, and the whole rest must be a number: "Cup:" and "Cup:5x" both fail.
  // The level may be written even on failure, so test the result first. The name is a view into
  // the line and must not outlive it.
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  name = std::string_view(line).substr(0, colon);
  const char* first = line.data() + colon + 1;
  const char* last = line.data() + line.size();
  const auto [end, error] = std::from_chars(first, last, level);
  return error == std::errc() && end == last;
}

}  // namespace

const Perk* Rules::FindPerk(std::string_view id) const {
  for (const Perk& p : perks)
    if (p.id == id) return &p;
  return nullptr;
}

int State::PerkLevel(std::string_view id) const {
  const auto found = perks.find(std::string(id));
  return found == perks.end() ? 0 : found->second;
}

int State::Spent(const Rules& rules) const {
  int spent = 0;
  // Costs are summed from the current rules, not from what was paid: with costs 2, 4, 8 a perk at
  // level 2 has spent 6. Perks missing from the rules and levels above the maximum add nothing.
  for (const auto& [id, level] : perks)
    if (const Perk* p = rules.FindPerk(id))
      for (int i = 0; i < level && i < p->MaxLevel(); ++i) spent += p->costs[static_cast<size_t>(i)];
  return spent;
}

double CupsForNext(const Rules& rules, int blueprints) {
  const int k = std::max(blueprints, 0);
  // With the default rules the early curve is the lower one up to k = 5 (1.024e9 against about
  // 2.28e9), and the long-run curve takes over at k = 6 (about 3.42e9 against 4.10e9).
  return std::min(rules.firstWorth * std::pow(rules.earlyStep, k),
                  rules.worth * std::pow(rules.worthStep, k));
}

int MostBlueprints(const Rules& rules) {
  // A step of 1 or less never grows the bonus, and its logarithm could not serve as the divisor
  // below.
  if (!(rules.incomeStep > 1.0)) return kMostBlueprints;
  // Solves incomeStep^n = 1e250 for n and rounds down: a step of 1.5 gives 1419.
  return std::min(kMostBlueprints, static_cast<int>(250 * std::log(10.0) / std::log(rules.incomeStep)));
}

int BlueprintsReached(const Rules& rules, double worthInCups) {
  // Written as negated comparisons so that a NaN also ends here with 0.
  if (!(worthInCups >= rules.firstWorth) || !(rules.worthStep > 1.0)) return 0;
  // The count of k with CupsForNext(k) <= worth, which rises with k. The logarithms give it to
  // within one; the products settle the edge exactly as the window's "next needs" reads it.
  const double early = std::floor(std::log(worthInCups / rules.firstWorth) / std::log(rules.earlyStep)) + 1;
  // Below the long-run curve's start the logarithm would be negative, so 0 leaves the decision to
  // the early curve. The larger count wins because a threshold is the lesser of the two curves, so
  // reaching either is enough.
  const double late = worthInCups >= rules.worth
                          ? std::floor(std::log(worthInCups / rules.worth) / std::log(rules.worthStep)) + 1
                          : 0;
  // Clamped while still a double, because converting an infinite or oversized value to int is
  // undefined.
  int count = static_cast<int>(std::clamp(std::max(early, late), 1.0, static_cast<double>(kMostBlueprints)));
  while (count > 1 && CupsForNext(rules, count - 1) > worthInCups) --count;
  while (count < kMostBlueprints && CupsForNext(rules, count) <= worthInCups) ++count;
  return std::min(count, MostBlueprints(rules));
}

int BlueprintsFor(const Rules& rules, const State& state, double worth, double objectValue) {
  if (!(objectValue > 0)) return 0;
  // With default rules, 9e7 money at an object value of 4.5 is 2e7 Cups, which reaches 3
  // blueprints (1.6e7 passed, 6.4e7 not); with 1 already drawn up, closing gives 2.
  return std::max(0, BlueprintsReached(rules, worth / objectValue) - state.blueprints);
}

double WorthForNext(const Rules& rules, int blueprints, double objectValue) {
  const double worth = CupsForNext(rules, blueprints) * objectValue;
  return std::isfinite(worth) ? worth : std::numeric_limits<double>::max();
}

double CupsPerObject(const GameManager& game, int mergeLevel) {
  // Merge levels count from 1, the object list from 0.
  const PrinterObject* object = game.GetObjectByIndex(mergeLevel - 1);
  const double cup = game.GetObjectPriceByName("Cup");
  // Without two usable prices the ratio falls back to 1, which counts money as if it were made in
  // Cups.
  if (!object || !(cup > 0) || !(object->ObjectPrice > 0)) return 1.0;
  return object->ObjectPrice / cup;
}

double IncomeBonus(const Rules& rules, int blueprints) {
  if (blueprints <= 0) return 1.0;
  const double bonus = std::pow(rules.incomeStep, blueprints);
  return std::isfinite(bonus) ? bonus : std::numeric_limits<double>::max();
}

double PriceScale(const Rules& rules, int blueprints) {
  if (blueprints <= 0) return 1.0;
  // Three blueprints at the default steps give 3.375 / 1.03, about 3.28, against an income bonus
  // of 3.375. The floor of 1 matters when incomeStep is small: 1.005 / 1.01 would otherwise make
  // upgrades cheaper than in a first workshop.
  const double scale = std::pow(rules.incomeStep, blueprints) / (1.0 + rules.paceStep * blueprints);
  return std::isfinite(scale) ? std::max(scale, 1.0) : std::numeric_limits<double>::max();
}

std::vector<std::string> OpeningLevels(const Rules& rules, int headStartLevel) {
  if (headStartLevel <= 0 || rules.headStart.empty()) return {};
  // A level beyond the table uses its last entry, so a state holding more levels than the rules
  // now offer stays in range.
  const size_t index =
      static_cast<size_t>(std::min<int>(headStartLevel, static_cast<int>(rules.headStart.size())) - 1);
  return rules.headStart[index];
}

namespace {

// Each upgrade's level when a workshop opens with Head Start at `headStartLevel`.
std::map<std::string, int, std::less<>> OpenedAt(const Rules& rules, int headStartLevel) {
  std::map<std::string, int, std::less<>> opened = rules.newGameLevels;
  // The returned vector lives until the loop ends, which keeps the name views valid. A line can
  // only raise a level: 2 against a new-game level of 3 leaves 3, and a malformed line is skipped.
  for (const std::string& line : OpeningLevels(rules, headStartLevel)) {
    std::string_view name;
    int level = 0;
    if (SplitLevelLine(line, name, level)) {
      const auto found = opened.find(name);
      if (found == opened.end())
        opened.emplace(std::string(name), level);
      else
        found->second = std::max(found->second, level);
    }
  }
  return opened;
}

}  // namespace

std::vector<std::string> NewWorkshopLevels(const GameManager& game, const Rules& rules, int headStartLevel) {
  const auto opened = OpenedAt(rules, headStartLevel);
  std::vector<std::string> lines;
  for (const PrinterUpgradeCategory& category : game.UpgradesCategories)
    for (const SaveablePrinterUpgrade& upgrade : category.Category_Items) {
      if (!upgrade.PrinterUpgrade) continue;
      const auto found = opened.find(upgrade.GetUpgradeName());
      // An upgrade that neither source names is still listed, at level 0.
      lines.push_back(upgrade.GetUpgradeName() + ":" +
                      std::to_string(found == opened.end() ? 0 : found->second));
    }
  return lines;
}

double Worth(const GameManager& game, double money, const Rules& rules, const State& state) {
  const auto opened = OpenedAt(rules, state.openedWithHeadStart);
  double worth = std::max(money, 0.0);
  for (const PrinterUpgradeCategory& category : game.UpgradesCategories)
    for (const SaveablePrinterUpgrade& upgrade : category.Category_Items) {
      if (!upgrade.PrinterUpgrade) continue;
      const auto found = opened.find(upgrade.GetUpgradeName());
      const int from = found == opened.end() ? 0 : found->second;
      // A level above the maximum (a designer lowered it) was never bought at a price.
      const int to = std::min(upgrade.CurrentLevel, upgrade.PrinterUpgrade->Upgrade_MaxLevel);
      // The price at a level is that of the step up from it: opened at 2 and now at 5, the prices
      // at 2, 3 and 4 are added. An upgrade at or below its opening level adds nothing.
      for (int level = std::max(from, 0); level < to; ++level) worth += upgrade.GetUpgradePriceAtLevel(level);
    }
  return std::isfinite(worth) ? worth : std::numeric_limits<double>::max();
}

double NightShiftPay(const Rules& rules, int level, double awaySeconds, double incomePerSecond) {
  if (level <= 0 || rules.nightShift.empty() || !(awaySeconds > 0) || !(incomePerSecond > 0)) return 0.0;
  const NightShiftLevel& at = rules.nightShift[static_cast<size_t>(
      std::min<int>(level, static_cast<int>(rules.nightShift.size())) - 1)];
  // Time beyond the level's hours is not paid: a share of 0.5 over at most 8 hours, at 10 a
  // second, pays 144000 for 10 hours away.
  const double pay = at.share * incomePerSecond * std::min(awaySeconds, at.hours * 3600.0);
  return std::isfinite(pay) ? pay : 0.0;
}

int GoldenPrizeObjects(const Rules& rules, int level, int standard) {
  // With no table in the rules the perk has no effect, whatever its level.
  if (level <= 0 || rules.goldenTwins.empty()) return standard;
  return rules
      .goldenTwins[static_cast<size_t>(std::min<int>(level, static_cast<int>(rules.goldenTwins.size())) - 1)];
}

double GoldenPrinterHours(const Rules& rules, int level, double standard) {
  if (level <= 0 || rules.goldenHours.empty()) return standard;
  return rules
      .goldenHours[static_cast<size_t>(std::min<int>(level, static_cast<int>(rules.goldenHours.size())) - 1)];
}

}  // namespace sh::workshop

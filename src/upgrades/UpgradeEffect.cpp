#include "upgrades/UpgradeEffect.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

#include "core/GameManager.h"
#include "printing/CompletedObjectController.h"

namespace sh {
namespace {

// Up to two decimals, without the zeros a player does not need: 1.5, 1.15, 2.
std::string Short(double value) {
  std::string text = fmt::format("{:.2f}", value);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string Seconds(double value) { return fmt::format("{:.1f} s", value); }
std::string WholeSeconds(double value) { return fmt::format("{} s", std::lround(value)); }
std::string Count(double value) { return fmt::format("{}", std::lround(value)); }
std::string Factor(double value) { return "×" + Short(value); }
std::string Percent(double value) { return fmt::format("+{}%", std::lround(value)); }

struct Effect {
  std::string_view upgrade;
  std::string_view label;
  double (*at)(const GameManager& game, int level);
  std::string (*format)(double value);
};

const std::array<Effect, 6> kEffects{{
    {upgrade_names::kPrintingSpeed, "Print time",
     [](const GameManager& g, int level) { return static_cast<double>(g.GetPrintSecondsAtLevel(level)); },
     Seconds},
    {upgrade_names::kFilamentType, "Sale bonus",
     // The sale's own rule on a price of one at an income factor of one leaves the bonus.
     [](const GameManager&, int level) {
       return (CompletedObjectController::SaleAmount(1.0, 1.0, level) - 1.0) * 100.0;
     },
     Percent},
    {upgrade_names::kFilamentLength, "Objects per spool",
     [](const GameManager& g, int level) { return static_cast<double>(g.GetFilamentCapacityAtLevel(level)); },
     Count},
    {upgrade_names::kProfit, "Sale price",
     [](const GameManager& g, int level) { return static_cast<double>(g.GetIncomeFactorAtLevel(level)); },
     Factor},
    // One printer stands in the row for every level.
    {upgrade_names::kNumberOfPrinters, "Printers",
     [](const GameManager&, int level) { return static_cast<double>(level); }, Count},
    {upgrade_names::kSpeedOfSale, "Sale after",
     [](const GameManager& g, int level) { return static_cast<double>(g.GetSpeedSaleTimeAtLevel(level)); },
     WholeSeconds},
}};

}  // namespace

std::string UpgradeEffectText(const GameManager& game, std::string_view upgradeName, int levelNow,
                              int levelAfter) {
  for (const Effect& effect : kEffects) {
    if (effect.upgrade != upgradeName) continue;
    std::string text = std::string(effect.label) + " " + effect.format(effect.at(game, levelNow));
    // At the maximum nothing is for sale, and the line only says where the upgrade stands.
    if (levelAfter != levelNow) text += " → " + effect.format(effect.at(game, levelAfter));
    return text;
  }
  return {};
}

}  // namespace sh

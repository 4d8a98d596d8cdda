// The balance simulator's report: Markdown for the designer, and the two SVG plots it links.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "tools/BalanceSimulator.h"

namespace sh::balance {
namespace {

// Lists longer than this are cut, with a count per day in their place.
constexpr size_t kMaxListRows = 400;
// PlotSvg picks from these by a run's place in its list, so the main run takes the first, and a
// sixth run would start again from it.
constexpr const char* kColours[] = {"#d9731a", "#3a7bd5", "#5cb85c", "#9b6dd1", "#c0392b"};

// Amounts under ten thousand print as whole numbers, larger ones with three significant digits:
// 9500 gives 9500, while 12345 gives 1.23e+04.
std::string Money(double v) {
  if (v < 1e4) return fmt::format("{:.0f}", v);
  return fmt::format("{:.3g}", v);
}

// The simulator takes one more sample after its loop has ended, so the last sample stands for the
// end of the run. A run without samples counts as no income.
double FinalIncome(const BalanceRun& run) {
  return run.samples.empty() ? 0 : run.samples.back().incomePerSecond;
}

// The fallback of 1 is the level the simulator itself records when the game has no merge board.
int FinalMergeLevel(const BalanceRun& run) { return run.samples.empty() ? 1 : run.samples.back().mergeLevel; }

// One table line: the name, then one cell per run in the order of the list. The text goes in as it
// is, so a name or cell with a vertical bar in it would shift the columns after it.
std::string Row(const std::string& name, const std::vector<const BalanceRun*>& runs,
                const std::function<std::string(const BalanceRun&)>& cell) {
  std::string out = "| " + name + " |";
  for (const BalanceRun* run : runs) out += " " + cell(*run) + " |";
  return out + "\n";
}

// The header is built from the labels, the rule and the rows from the runs. Both lists must
// therefore have the same length and order, or the columns no longer line up with their names.
std::string Summary(const std::vector<const BalanceRun*>& runs, const std::vector<std::string>& labels) {
  std::string out = "|  |";
  for (const std::string& label : labels) out += " " + label + " |";
  out += "\n|---|";
  for (size_t i = 0; i < runs.size(); ++i) out += "---|";
  out += "\n";
  out += Row("objects sold", runs, [](const BalanceRun& r) { return Money(r.sales); });
  out += Row("money from sales", runs, [](const BalanceRun& r) { return Money(r.salesMoney); });
  out += Row("level-ups (payouts)", runs, [](const BalanceRun& r) {
    return fmt::format("{} ({})", r.levelUps.size(), Money(r.levelUpMoney));
  });
  out += Row("purchases", runs, [](const BalanceRun& r) { return std::to_string(r.purchases.size()); });
  // The money in brackets is the sum of both sources. A prize or a daily reward paid in gems
  // counts in its number but adds nothing to the sum.
  out += Row("golden prizes, daily rewards (money)", runs, [](const BalanceRun& r) {
    return fmt::format("{}, {} ({})", r.prizes.size(), r.dailyClaims.size(), Money(r.rewardMoney));
  });
  out += Row("time away paid", runs, [](const BalanceRun& r) {
    return fmt::format("{} times, {}", r.offline.size(), Money(r.offlineMoney));
  });
  out += Row("merges (merge level at the end)", runs,
             [](const BalanceRun& r) { return fmt::format("{} ({})", r.merges.size(), FinalMergeLevel(r)); });
  // Buying perks does not lower the blueprint count in the samples, so the number includes those
  // already spent. It also includes what a saved game brought with it.
  out += Row("rebuilds (blueprints at the end)", runs, [](const BalanceRun& r) {
    return fmt::format("{} ({})", r.rebuilds.size(), r.samples.empty() ? 0 : r.samples.back().blueprints);
  });
  out += Row("perk levels bought", runs, [](const BalanceRun& r) {
    std::string perks;
    std::map<std::string, int> levels;
    // Perks are recorded in the order bought, and each purchase raises the level, so overwriting
    // leaves the highest one. Levels 1, 2 and 3 of one perk show as a single entry with 3.
    for (const PerkPurchase& p : r.perks) levels[p.perk] = p.level;
    for (const auto& [id, level] : levels)
      perks += fmt::format("{}{} {}", perks.empty() ? "" : ", ", id, level);
    return perks.empty() ? std::string("none") : perks;
  });
  out += Row("money, gems at the end", runs,
             [](const BalanceRun& r) { return fmt::format("{}, {}", Money(r.money), r.gems); });
  out += Row("income at the end", runs,
             [](const BalanceRun& r) { return Money(FinalIncome(r)) + " per second"; });
  out += Row("wall time", runs, [](const BalanceRun& r) { return fmt::format("{:.2f} s", r.wallSeconds); });
  return out;
}

// The visits and the number of weeks come from the main run; the idle stretches and the weekly
// columns cover each run in the list. The main run is also the first of the list, and the labels
// must match the list in order.
std::string Goals(const BalanceRun& run, const std::vector<const BalanceRun*>& runs,
                  const std::vector<std::string>& labels) {
  std::string out;
  const double span = run.options.hours * 3600.0;
  // A run of one day or less has no second day to judge, so both lines about idleness are left
  // out.
  if (span > kDay) {
    if (run.options.policy == Policy::kTwiceDaily) {
      int idle = 0, counted = 0;
      std::string list;
      for (const Visit& v : run.visits) {
        // Visits start with a jitter around each half day. The one due at 24 hours may come a few
        // minutes early, and then it falls under the first day and is not counted.
        if (v.start < kDay) continue;
        ++counted;
        if (!v.Worthwhile()) {
          ++idle;
          // Only the first twenty times are written out, but the counter goes on, so the totals
          // stay right and the dots below show that the list was cut.
          if (idle <= 20) list += fmt::format("{}{}", list.empty() ? "" : ", ", DurationText(v.start));
        }
      }
      out += fmt::format("- Visits from day 2 on with nothing to buy, merge or rebuild: {} of {}{}\n", idle,
                         counted, idle ? " (at " + list + (idle > 20 ? ", ..." : "") + ")" : "");
    }
    out += "- Longest stretch from day 2 on without a purchase, a merge, a rebuild or a perk:";
    for (size_t i = 0; i < runs.size(); ++i) {
      double at = 0;
      // The time from the last action to the end of the span counts as a stretch too, so a run
      // that stalls for good shows it. With no action at all the result is the whole span after
      // the first day. Of equal stretches the earliest is reported.
      const double longest = LongestIdleStretch(*runs[i], kDay, span, &at);
      out += fmt::format(" {} from {} {}{}", DurationText(longest), DurationText(at),
                         runs.size() > 1 ? "(" + labels[i] + ")" : "", i + 1 < runs.size() ? ";" : "");
    }
    out += "\n";
  }
  // There is one entry per seven daily samples, taken from what was earned between the last two of
  // the seven. A run of under a week gives an empty list, and the whole table is dropped.
  const std::vector<double> weeks = WeeklyIncome(run);
  if (!weeks.empty()) {
    out +=
        "\nWhat the player earned per second over the last day of each week (sales, level-ups, "
        "prizes, rewards and time away), and against the week before:\n\n| Week |";
    for (const std::string& label : labels) out += " " + label + " | × |";
    out += "\n|---|";
    for (size_t i = 0; i < runs.size(); ++i) out += "---|---|";
    out += "\n";
    std::vector<std::vector<double>> all;
    for (const BalanceRun* r : runs) all.push_back(WeeklyIncome(*r));
    for (size_t w = 0; w < weeks.size(); ++w) {
      out += fmt::format("| {} |", w + 1);
      for (const auto& series : all) {
        // The main run sets the number of rows. A run with fewer weeks gets two empty cells, its
        // income and its ratio, so that the runs after it stay in their columns.
        if (w >= series.size()) {
          out += " | |";
          continue;
        }
        // The ratio stays blank in the first week and after a week that earned nothing, which also
        // avoids dividing by zero. An income of 30 after 20 gives 1.50.
        const std::string ratio =
            w > 0 && series[w - 1] > 0 ? fmt::format("{:.2f}", series[w] / series[w - 1]) : std::string("");
        out += fmt::format(" {} | {} |", Money(series[w]), ratio);
      }
      out += "\n";
    }
  }
  return out;
}

// A list of rows, cut at kMaxListRows with the count per day of what was cut.
template <typename T>
std::string List(const std::string& title, const std::string& header, const std::vector<T>& items,
                 const std::function<std::string(const T&)>& row,
                 const std::function<double(const T&)>& time) {
  // An empty list leaves out its heading as well, so the report has no bare sections.
  if (items.empty()) return "";
  std::string out = "\n## " + title + "\n\n" + header;
  for (size_t i = 0; i < items.size() && i < kMaxListRows; ++i) out += row(items[i]);
  if (items.size() > kMaxListRows) {
    std::map<long, int> perDay;
    // The day index counts from zero and is raised by one when printed: an item at 3.2 days falls
    // under index 3 and shows as day 4. Of 450 items the first 400 are rows and the other 50 are
    // counted here.
    for (size_t i = kMaxListRows; i < items.size(); ++i) ++perDay[static_cast<long>(time(items[i]) / kDay)];
    out += fmt::format("\n{} more; per day:", items.size() - kMaxListRows);
    for (const auto& [day, count] : perDay) out += fmt::format(" day {}: {};", day + 1, count);
    out += "\n";
  }
  return out;
}

// What the milestones and the gem shop did in the run: how often there was one to claim and
// something to buy, and when each was first within reach.
std::string GoalsSection(const BalanceRun& run, const std::vector<MilestoneDefinition>& milestones,
                         const std::vector<ShopItemDefinition>& items) {
  // The simulator uses milestones and the shop only when both options are on, so with either one
  // off this section would have nothing to tell.
  if (!run.options.rewards || !run.options.goals || (milestones.empty() && items.empty())) return "";
  const double span = run.options.hours * 3600.0;
  std::vector<double> claims, purchases;
  for (const MilestoneClaim& c : run.milestoneClaims) claims.push_back(c.time);
  for (const ShopPurchase& p : run.shopPurchases) purchases.push_back(p.time);
  int spent = 0;
  for (const ShopPurchase& p : run.shopPurchases) spent += p.gems;
  std::string out = "\n## Milestones and the gem shop\n\n";
  // The two measures differ: days are those of the calendar, shifted by the clock at the start,
  // while the stretch is elapsed time. In a game started at 9:00, claims after 14 and 40 hours
  // fall at 23:00 on the first day and 1:00 on the third, so one day lies empty between them
  // although the gap is 26 hours.
  out += fmt::format(
      "- Milestones claimed: {} of {}; the longest run of days without one to claim: {} (the longest "
      "stretch {})\n",
      claims.size(), milestones.size(), LongestRunOfDaysWithout(run, claims),
      DurationText(LongestGap(claims, 0, span)));
  out +=
      fmt::format("- Shop purchases: {}; the longest run of days without one: {} (the longest stretch {})\n",
                  purchases.size(), LongestRunOfDaysWithout(run, purchases),
                  DurationText(LongestGap(purchases, 0, span)));
  // The earned count starts at zero with the run, while the held count is the game's own balance.
  // If the game opened with gems, the three numbers do not add up to each other.
  out += fmt::format(
      "- Gems from rewards and milestones: {}, spent in the shop: {}, held at the end: {}; the time warps "
      "paid {}\n",
      run.gemsEarned, spent, run.gems, Money(run.shopMoney));
  // The map points into the run's own list, which must stay unchanged while the map is in use.
  // Should an id occur twice, emplace keeps the earlier claim.
  std::map<std::string, const MilestoneClaim*> claimed;
  for (const MilestoneClaim& c : run.milestoneClaims) claimed.emplace(c.id, &c);
  out += "\n| Milestone | Task | Gems | Claimed |\n|---|---|---|---|\n";
  for (const MilestoneDefinition& m : milestones) {
    const auto found = claimed.find(m.id);
    out += fmt::format("| {} | {} | {} | {} |\n", m.title, MilestoneTask(m, run.objectNames), m.gems,
                       found == claimed.end() ? "not in this run" : DurationText(found->second->time));
  }
  std::map<std::string, int> bought;
  std::map<std::string, double> firstBought;
  // The count rises with each purchase, while emplace ignores later ones; as purchases are
  // recorded in time order, the time kept is that of the first.
  for (const ShopPurchase& p : run.shopPurchases) ++bought[p.id], firstBought.emplace(p.id, p.time);
  out +=
      "\n| Shop item | Gems | First within reach of the gems earned | First bought | Bought "
      "|\n|---|---|---|---|---|\n";
  for (const ShopItemDefinition& item : items) {
    // Reach is measured against all gems earned so far, not those in hand, so an item can have a
    // time here and still never have been bought.
    const auto reach = run.firstAffordable.find(item.id);
    const auto first = firstBought.find(item.id);
    out += fmt::format("| {} | {} | {} | {} | {} |\n", item.title, item.gems,
                       reach == run.firstAffordable.end() ? "never" : DurationText(reach->second),
                       first == firstBought.end() ? "" : DurationText(first->second), bought[item.id]);
  }
  return out;
}

}  // namespace

std::string ReportText(const BalanceRun& run, const std::string& moneyPlot, const std::string& incomePlot,
                       const std::vector<LabelledRun>& others) {
  std::string out;
  const double span = run.options.hours * 3600.0;
  out += fmt::format("# Balance run: {} of play, policy {}{}{}\n\n", DurationText(span),
                     PolicyName(run.options.policy),
                     run.options.rewards ? ", with prizes, daily rewards and merges" : ", upgrades alone",
                     run.options.rebuild ? ", rebuilding" : "");
  // The main run goes first and the two lists grow in step, because the tables pair them by index.
  // The lists hold pointers, so the other runs must outlive this call.
  std::vector<const BalanceRun*> runs{&run};
  std::vector<std::string> labels{run.options.rebuild ? "with rebuilds" : "this run"};
  for (const LabelledRun& other : others) runs.push_back(other.run), labels.push_back(other.label);
  out += Summary(runs, labels);
  out += "\n" + Goals(run, runs, labels);
  out += GoalsSection(run, run.milestones, run.shopItems);
  out += fmt::format("\n![money]({})\n\n![income per second]({})\n\n", moneyPlot, incomePlot);

  // The time to each level of each upgrade, in the first workshop.
  const double firstClosed = run.rebuilds.empty() ? span : run.rebuilds.front().time;
  std::map<std::string, std::vector<const Purchase*>> byUpgrade;
  // Within a turn the player rebuilds before buying, so purchases with the very time of the
  // rebuild belong to the new workshop. The strict comparison keeps them out.
  for (const Purchase& p : run.purchases)
    if (p.time < firstClosed) byUpgrade[p.upgrade].push_back(&p);
  out += fmt::format(
      "## Time to each upgrade level{}\n\n| Upgrade | Levels reached (level: time) |\n|---|---|\n",
      run.rebuilds.empty() ? "" : " in the first workshop");
  for (const auto& [name, list] : byUpgrade) {
    std::string cells;
    for (size_t i = 0; i < list.size() && i < kMaxListRows; ++i)
      cells +=
          fmt::format("{}{}: {}", cells.empty() ? "" : ", ", list[i]->level, DurationText(list[i]->time));
    if (list.size() > kMaxListRows) cells += ", ...";
    out += fmt::format("| {} | {} |\n", name, cells);
  }

  // The type is named at each of these calls because it cannot be deduced from a lambda passed as
  // a std::function. Each header ends with a line break, since the rows are appended straight
  // after it.
  out += List<Rebuild>(
      "Rebuilds",
      "| Time | Workshop opened | Worth closed | Blueprints drawn up | Blueprints in all | Income bonus |\n"
      "|---|---|---|---|---|---|\n",
      run.rebuilds,
      [](const Rebuild& r) {
        return fmt::format("| {} | {} | {} | {} | {} | ×{} |\n", DurationText(r.time), r.workshop,
                           Money(r.worth), r.gained, r.blueprints, fmt::format("{:.3g}", r.bonus));
      },
      [](const Rebuild& r) { return r.time; });
  out += List<PerkPurchase>(
      "Perks", "| Time | Perk | Level | Blueprints |\n|---|---|---|---|\n", run.perks,
      [](const PerkPurchase& p) {
        return fmt::format("| {} | {} | {} | {} |\n", DurationText(p.time), p.perk, p.level, p.cost);
      },
      [](const PerkPurchase& p) { return p.time; });
  out += List<Merge>(
      "Merges", "| Time | Level made | Merge level raised |\n|---|---|---|\n", run.merges,
      [](const Merge& m) {
        return fmt::format("| {} | {} | {} |\n", DurationText(m.time), m.level,
                           m.raisedMergeLevel ? "yes" : "");
      },
      [](const Merge& m) { return m.time; });
  out += List<ShopPurchase>(
      "Gem shop purchases", "| Time | Item | Gems | Money |\n|---|---|---|---|\n", run.shopPurchases,
      [](const ShopPurchase& p) {
        // Only a time warp sets the money here. A golden prize bought in the shop is booked with
        // the other prizes, so its cell stays blank.
        return fmt::format("| {} | {} | {} | {} |\n", DurationText(p.time), p.id, p.gems,
                           p.money > 0 ? Money(p.money) : "");
      },
      [](const ShopPurchase& p) { return p.time; });
  // Visits are recorded only under the twice-daily policy; for a player who is always there the
  // list is empty and the section disappears.
  out += List<Visit>(
      "Visits",
      "| Start | Purchases | Merges | Rebuilt | Perks | Level-ups | Prize | Daily reward | Time away paid |\n"
      "|---|---|---|---|---|---|---|---|---|\n",
      run.visits,
      [](const Visit& v) {
        return fmt::format("| {} | {} | {} | {} | {} | {} | {} | {} | {} |\n", DurationText(v.start),
                           v.purchases, v.merges, v.rebuilt ? "yes" : "", v.perks, v.levelUps,
                           v.prize ? "yes" : "", v.dailyReward ? "yes" : "",
                           v.offlineMoney > 0 ? Money(v.offlineMoney) : "");
      },
      [](const Visit& v) { return v.start; });
  out += List<Purchase>(
      "Purchases", "| Time | Upgrade | Level | Price |\n|---|---|---|---|\n", run.purchases,
      [](const Purchase& p) {
        return fmt::format("| {} | {} | {} | {} |\n", DurationText(p.time), p.upgrade, p.level,
                           Money(p.price));
      },
      [](const Purchase& p) { return p.time; });
  out += List<LevelUp>(
      "Level-ups", "| Time | Level | Payout |\n|---|---|---|\n", run.levelUps,
      [](const LevelUp& l) {
        return fmt::format("| {} | {} | {} |\n", DurationText(l.time), l.level, Money(l.payout));
      },
      [](const LevelUp& l) { return l.time; });
  out +=
      "\n## Money and income over time\n\n| Time | Money | Income per second | Earned | Printers | Level | "
      "Merge level | Blueprints |\n|---|---|---|---|---|---|---|---|\n";
  // The stride thins the samples, and its minimum of one keeps the loop moving when there are
  // fewer than 24. With 241 samples it is 10, which gives 25 rows from the first sample to the
  // last; with other counts the last sample may be skipped.
  for (size_t i = 0; i < run.samples.size(); i += std::max<size_t>(1, run.samples.size() / 24)) {
    const Sample& s = run.samples[i];
    out += fmt::format("| {} | {} | {} | {} | {} | {} | {} | {} |\n", DurationText(s.time), Money(s.money),
                       Money(s.incomePerSecond), Money(s.earned), s.printers, s.level, s.mergeLevel,
                       s.blueprints);
  }
  return out;
}

// Draws the money or the income of the runs on one shared time axis and one logarithmic value
// axis. The list must not be empty, as its first run supplies the policy in the title and the
// purchase ticks.
std::string PlotSvg(const std::vector<LabelledRun>& runs, bool income) {
  constexpr double kW = 760, kH = 380, kLeft = 70, kRight = 50, kTop = 30, kBottom = 40;
  const auto value = [&](const Sample& s) { return income ? s.incomePerSecond : s.money; };
  // The span starts at one second so that a run of zero hours does not divide by zero in the time
  // axis.
  double low = INFINITY, high = 0, span = 1;
  for (const LabelledRun& r : runs) {
    span = std::max(span, r.run->options.hours * 3600.0);
    // Zero and negative values have no logarithm, so they do not take part in setting the scale.
    for (const Sample& s : r.run->samples)
      if (value(s) > 0) low = std::min(low, value(s)), high = std::max(high, value(s));
  }
  if (!std::isfinite(low)) low = 1, high = 10;
  // The axis runs over whole powers of ten and covers at least one: values from 250 to 48000 give
  // exponents 2 to 5, and a constant 1000 gives 3 to 4, which keeps the division in y away from
  // zero.
  const double d0 = std::floor(std::log10(low)), d1 = std::max(d0 + 1, std::ceil(std::log10(high)));
  const auto x = [&](double t) { return kLeft + (kW - kLeft - kRight) * t / span; };
  // Values below the axis, zero among them, are raised to its lower end. SVG counts downwards,
  // hence the one minus: with exponents 2 to 5 the value 100 lies at 340, 100000 at 30, and about
  // 3162, halfway in the logarithm, at 185.
  const auto y = [&](double v) {
    const double l = std::log10(std::max(v, std::pow(10.0, d0)));
    return kTop + (kH - kTop - kBottom) * (1 - (l - d0) / (d1 - d0));
  };
  const BalanceRun& first = *runs.front().run;
  std::string out = fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}\" height=\"{}\" font-family=\"sans-serif\" "
      "font-size=\"12\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      "<text x=\"{}\" y=\"18\" font-size=\"14\">{} over time (policy {}, log scale)</text>\n",
      kW, kH, kLeft, income ? "Income per second" : "Money", PolicyName(first.options.policy));
  // Ten grid lines at most, however many decades the runs span.
  const double step = std::max(1.0, std::ceil((d1 - d0) / 10));
  // Up to ten decades the step is one. Twelve decades give a step of two and seven lines; with
  // eleven the last line lies one decade below the top of the plot.
  for (double d = d0; d <= d1; d += step)
    out += fmt::format(
        "<line x1=\"{0}\" x2=\"{1}\" y1=\"{2:.1f}\" y2=\"{2:.1f}\" stroke=\"#ddd\"/><text x=\"{3}\" "
        "y=\"{4:.1f}\" text-anchor=\"end\">1e{5:.0f}</text>\n",
        kLeft, kW - kRight, y(std::pow(10.0, d)), kLeft - 6, y(std::pow(10.0, d)) + 4, d);
  for (int i = 0; i <= 6; ++i) {
    const double t = span * i / 6;
    out += fmt::format("<text x=\"{:.1f}\" y=\"{}\" text-anchor=\"middle\">{}</text>\n", x(t), kH - 14,
                       DurationText(t));
  }
  out += fmt::format(
      "<line x1=\"{0}\" x2=\"{0}\" y1=\"{1}\" y2=\"{2}\" stroke=\"#444\"/>"
      "<line x1=\"{0}\" x2=\"{3}\" y1=\"{2}\" y2=\"{2}\" stroke=\"#444\"/>\n",
      kLeft, kTop, kH - kBottom, kW - kRight);
  for (size_t i = 0; i < runs.size(); ++i) {
    const char* colour = kColours[i % std::size(kColours)];
    out += fmt::format("<polyline fill=\"none\" stroke=\"{}\" stroke-width=\"2\" points=\"", colour);
    // Each sample gives a point, and those without a positive value lie on the lower edge, so the
    // line has no breaks.
    for (const Sample& s : runs[i].run->samples) out += fmt::format("{:.1f},{:.1f} ", x(s.time), y(value(s)));
    out += "\"/>\n";
    // A single run needs no legend. The label is written into the SVG unescaped, so it must not
    // contain an ampersand or an opening angle bracket.
    if (runs.size() > 1)
      out += fmt::format(
          "<rect x=\"{0}\" y=\"{1}\" width=\"14\" height=\"3\" fill=\"{2}\"/><text x=\"{3}\" "
          "y=\"{4}\">{5}</text>\n",
          kLeft + 10, kTop + 8 + 16 * static_cast<double>(i), colour, kLeft + 30,
          kTop + 13 + 16 * static_cast<double>(i), runs[i].label);
  }
  // The first run's purchases as ticks along the bottom of the money plot.
  if (!income)
    for (const Purchase& p : first.purchases)
      out += fmt::format("<line x1=\"{0:.1f}\" x2=\"{0:.1f}\" y1=\"{1}\" y2=\"{2}\" stroke=\"#3a7bd5\"/>\n",
                         x(p.time), kH - kBottom, kH - kBottom - 6);
  out += "</svg>\n";
  return out;
}

}  // namespace sh::balance

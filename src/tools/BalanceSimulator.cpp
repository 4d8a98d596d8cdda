/*
 * Plays a game session forward by jumping from event to event instead of running frames, then
 * reports how money, income and levels developed. RunBalanceCommand builds a headless session on
 * an in-memory file system and hands it to Simulate, which works on the live game, economy and
 * level managers. Simulate sells, levels up and buys by the chosen policy, recording each step in
 * a BalanceRun. ReportText and PlotSvg only read that record, so they can run after the session
 * has quit.
 */
#include "tools/BalanceSimulator.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <queue>
#include <tuple>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "platform/engine/Scene.h"
#include "platform/host/headless/HeadlessBackend.h"
#include "platform/storage/FakeFileSystem.h"
#include "scene/GameSession.h"
#include "tools/PrinterCycleModel.h"

namespace sh::balance {
namespace {

// Timelines that stand for the whole row; each landing counts for printers / kLines objects.
constexpr int kLines = 4;
// The spacing follows the length of the run: one hour is sampled every 15 seconds.
constexpr int kSamples = 240;
// Landings a steady-state rate is measured over.
constexpr int kRateLandings = 120;

int PrinterCount(const GameManager& game) {
  const auto* printers = game.GetPrinterUpgradeByName(upgrade_names::kNumberOfPrinters);
  // A missing upgrade or a negative level counts as no printers.
  return printers ? std::max(printers->CurrentLevel, 0) : 0;
}

// Landings per second of one printer once its cycle has settled, per (speed, capacity).
class RateCache {
 public:
  // Runs a trial timeline at fixed levels and averages the gaps after its first landing, which
  // leaves the start-up time out. With the first landing at 8 s and the last at 608 s, 120 gaps
  // give 120 / 600 = 0.2 per second. A timeline that stops landing has rate 0. Results are kept
  // because Choose asks for the same levels again and again.
  double Rate(const LineLevels& levels) {
    const auto key = std::pair(levels.printingSpeed, levels.capacity);
    if (const auto found = rates_.find(key); found != rates_.end()) return found->second;
    PrinterTimeline line(0.0, 7);
    const auto fixed = [&] { return levels; };
    const double first = line.NextLanding(fixed);
    double last = first;
    for (int i = 0; i < kRateLandings && std::isfinite(last); ++i) last = line.NextLanding(fixed);
    const double rate = std::isfinite(last) && last > first ? kRateLandings / (last - first) : 0.0;
    return rates_[key] = rate;
  }

 private:
  std::map<std::pair<float, int>, double> rates_;
};

double IncomePerSecond(const GameManager& game, RateCache& rates) {
  // Five printers selling at 3 each, with 0.2 landings per second per printer, earn 5 * 3 * 0.2 =
  // 3 per second.
  return PrinterCount(game) * SaleAmount(game) * rates.Rate(LevelsOf(game));
}

bool CanRise(const SaveablePrinterUpgrade& u) {
  return u.PrinterUpgrade && u.CurrentLevel < u.PrinterUpgrade->Upgrade_MaxLevel;
}

// The upgrade the policy wants next, or null when none is left.
SaveablePrinterUpgrade* Choose(GameManager& game, Policy policy, RateCache& rates) {
  // The payback policy takes the upgrade that earns its price back soonest: a price of 300 for 2
  // more per second takes 150 s and beats a price of 100 for 0.5 more, which takes 200 s. The
  // cheapest candidate is tracked under both policies, as the fallback when no upgrade raises the
  // income.
  SaveablePrinterUpgrade* best = nullptr;
  double bestScore = std::numeric_limits<double>::infinity();
  SaveablePrinterUpgrade* cheapest = nullptr;
  const double income = IncomePerSecond(game, rates);
  for (PrinterUpgradeCategory& category : game.UpgradesCategories)
    for (SaveablePrinterUpgrade& u : category.Category_Items) {
      if (!CanRise(u)) continue;
      const double price = u.GetUpgradePrice();
      if (!cheapest || price < cheapest->GetUpgradePrice()) cheapest = &u;
      if (policy != Policy::kPayback) continue;
      // What one more level adds to the income, by the same model, with the level tried on.
      ++u.CurrentLevel;
      const double gain = IncomePerSecond(game, rates) - income;
      // IncomePerSecond reads the live game, so the trial level has to be taken back before the
      // next candidate is scored or anything is bought.
      --u.CurrentLevel;
      const double payback = gain > 0 ? price / gain : std::numeric_limits<double>::infinity();
      // An upgrade without gain scores infinity, which is not below the starting score, so it can
      // never become the best. On a tie the earlier one stays.
      if (payback < bestScore) bestScore = payback, best = &u;
    }
  return policy == Policy::kPayback && best ? best : cheapest;
}

// Fixed ticks until the level bar is full and the next one at which it asks for the tap.
double LevelFillSeconds(const LevelManager& levels) {
  const float fillTime = levels.LevelFillTime.Evaluate(static_cast<float>(levels.CurrentLevel));
  // Written as a negated comparison so that a NaN fill time also ends here, rather than in the
  // loop below.
  if (!(fillTime > 0.0f)) return Scene::kFixedStep;
  const float dt = static_cast<float>(Scene::kFixedStep);
  float fill = 0.0f;
  long ticks = 0;
  while (fill < 1.0f) fill += dt / fillTime, ++ticks;
  // The bar is summed in float, tick by tick, because rounding can shift the tick on which it
  // fills. If 50 ticks fill it, the result is 51 steps.
  return static_cast<double>(ticks + 1) * Scene::kFixedStep;
}

struct Landing {
  double sale;
  int line;
  // With std::greater this puts the earliest sale on top of the queue. The line number settles
  // equal times, so their order is fixed.
  bool operator>(const Landing& o) const { return std::tie(sale, line) > std::tie(o.sale, o.line); }
};

}  // namespace

// Needs a live session: the game and economy singletons are dereferenced unchecked, while a
// missing level manager only means no level-ups. The session's managers are changed for real, not
// copied.
BalanceRun Simulate(GameSession& session, const BalanceOptions& options) {
  BalanceRun run;
  run.options = options;
  GameManager& game = *GameManager::Instance;
  EconomyManager& economy = *EconomyManager::Instance;
  LevelManager* levels = LevelManager::Instance;
  const double start = session.GetScene().Time();
  const double end = start + options.hours * 3600.0;
  RateCache rates;

  std::vector<PrinterTimeline> lines;
  std::priority_queue<Landing, std::vector<Landing>, std::greater<>> sales;
  for (int i = 0; i < kLines; ++i) {
    lines.emplace_back(start, 1000 + static_cast<uint64_t>(i));
    const double landing = lines.back().NextLanding([&] { return LevelsOf(game); });
    // The queue holds the time of the sale, not of the landing, and at most one pending entry per
    // line.
    if (std::isfinite(landing)) sales.push({landing + game.GetSpeedSaleTime(), i});
  }
  // Infinity keeps the level-up branch from being reached without a level manager, so that branch
  // can use the pointer unchecked.
  double nextLevelUp = levels ? start + LevelFillSeconds(*levels) : INFINITY;
  const double sampleEvery = (end - start) / kSamples;
  double nextSample = start;
  double now = start;

  const auto buy = [&] {
    // Buys until the wanted upgrade is too expensive, choosing anew each time because a purchase
    // changes prices and income. When the choice cannot be paid for, the money is saved for it and
    // nothing cheaper is bought instead.
    for (SaveablePrinterUpgrade* u = Choose(game, options.policy, rates);
         u && economy.HasMoney(u->GetUpgradePrice()); u = Choose(game, options.policy, rates)) {
      // Read before the upgrade, since the price can change with the level.
      const double price = u->GetUpgradePrice();
      // A refused purchase ends the round; trying again would choose the same upgrade forever.
      if (!u->TryToUpgrade()) break;
      u->OnUpgradeLevelUp.Invoke();
      run.purchases.push_back({now - start, u->GetUpgradeName(), u->CurrentLevel, price});
    }
  };
  const auto sample = [&] {
    run.samples.push_back({now - start, economy.currentMoney, IncomePerSecond(game, rates),
                           PrinterCount(game), levels ? levels->CurrentLevel : 0});
  };

  buy();
  for (;;) {
    const double saleAt = sales.empty() ? INFINITY : sales.top().sale;
    // The clock jumps to the earliest event. It is a copy of one of these values, so the exact
    // comparisons below are sound. Of events at the same time the sample goes first, then the
    // level-up, then the sale, one per pass. Events due exactly at the end are not played.
    now = std::min({saleAt, nextLevelUp, nextSample, end});
    if (now >= end) break;
    if (now == nextSample) {
      sample();
      nextSample += sampleEvery;
    } else if (now == nextLevelUp) {
      // The player takes every level-up the moment the bar asks.
      const double before = economy.currentMoney;
      levels->OnLevelUp.Invoke();
      // Listeners of the level-up event change the purse, so the payout is measured as the
      // difference around the call.
      run.levelUpMoney += economy.currentMoney - before;
      run.levelUps.push_back({now - start, levels->CurrentLevel, levels->GetMoneyOnLevelUp()});
      nextLevelUp = now + LevelFillSeconds(*levels);
      buy();
    } else {
      // Copied, because pop destroys the entry that top refers to.
      const Landing landing = sales.top();
      sales.pop();
      // With 6 printers each landing sells 6 / 4 = 1.5 objects, so the sales total can be
      // fractional. The count is taken at the sale, so printers bought since the landing are
      // included.
      const double share = static_cast<double>(PrinterCount(game)) / kLines;
      economy.currentMoney += share * SaleAmount(game);
      run.salesMoney += share * SaleAmount(game);
      run.sales += share;
      // Worked out before buy, so what this sale pays for does not affect the line's next landing.
      // A line without a finite landing is not queued again.
      const double next = lines[landing.line].NextLanding([&] { return LevelsOf(game); });
      if (std::isfinite(next)) sales.push({next + game.GetSpeedSaleTime(), landing.line});
      buy();
    }
  }
  now = end;
  // The closing sample supplies the report's income at the end.
  sample();
  // The purse was credited behind the economy's back; one call tells its listeners and saves.
  economy.AddMoney(0, false);
  run.money = economy.currentMoney;
  return run;
}

std::string DurationText(double seconds) {
  // Rounding comes before the unit is chosen, so 59.6 becomes 60 and reads "1 min 00 s". Negative
  // times read "0 s".
  const long s = std::lround(std::max(seconds, 0.0));
  if (s < 60) return fmt::format("{} s", s);
  if (s < 3600) return fmt::format("{} min {:02} s", s / 60, s % 60);
  if (s < 86400) return fmt::format("{} h {:02} min", s / 3600, (s / 60) % 60);
  return fmt::format("{} d {:02} h", s / 86400, (s / 3600) % 24);
}

namespace {

std::string Money(double v) {
  // 9999 prints in full, while 12345 shortens to "1.23e+04".
  if (v < 1e4) return fmt::format("{:.0f}", v);
  return fmt::format("{:.3g}", v);
}

const char* PolicyName(Policy p) { return p == Policy::kPayback ? "payback" : "cheapest"; }

}  // namespace

std::string ReportText(const BalanceRun& run, const std::string& moneyPlot, const std::string& incomePlot) {
  std::string out;
  const double span = run.options.hours * 3600.0;
  out += fmt::format("# Balance run: {} of play, policy {}\n\n", DurationText(span),
                     PolicyName(run.options.policy));
  out += fmt::format(
      "- Objects sold: {:.0f}, for {}\n- Level-ups: {}, paying {}\n- Purchases: {}\n- Money at the end: {}\n",
      run.sales, Money(run.salesMoney), run.levelUps.size(), Money(run.levelUpMoney), run.purchases.size(),
      Money(run.money));
  if (!run.samples.empty())
    out += fmt::format("- Income at the end: {} per second\n", Money(run.samples.back().incomePerSecond));
  out += fmt::format("\n![money]({})\n\n![income per second]({})\n\n", moneyPlot, incomePlot);

  // The time to each level of each upgrade.
  std::map<std::string, std::vector<const Purchase*>> byUpgrade;
  // The map sorts the upgrades by name, and each list keeps the order of purchase. The pointers
  // stay valid because the run is not changed here.
  for (const Purchase& p : run.purchases) byUpgrade[p.upgrade].push_back(&p);
  out += "## Time to each upgrade level\n\n| Upgrade | Levels reached (level: time) |\n|---|---|\n";
  for (const auto& [name, list] : byUpgrade) {
    std::string cells;
    for (const Purchase* p : list)
      cells += fmt::format("{}{}: {}", cells.empty() ? "" : ", ", p->level, DurationText(p->time));
    out += fmt::format("| {} | {} |\n", name, cells);
  }

  out += "\n## Purchases\n\n| Time | Upgrade | Level | Price |\n|---|---|---|---|\n";
  for (const Purchase& p : run.purchases)
    out += fmt::format("| {} | {} | {} | {} |\n", DurationText(p.time), p.upgrade, p.level, Money(p.price));
  out += "\n## Level-ups\n\n| Time | Level | Payout |\n|---|---|---|\n";
  for (const LevelUp& l : run.levelUps)
    out += fmt::format("| {} | {} | {} |\n", DurationText(l.time), l.level, Money(l.payout));
  out +=
      "\n## Money and income over time\n\n| Time | Money | Income per second | Printers | Level "
      "|\n|---|---|---|---|---|\n";
  // Thins the table to about 25 rows: 241 samples give a step of 241 / 24 = 10. The lower bound of
  // 1 keeps the loop moving when there are fewer than 24.
  for (size_t i = 0; i < run.samples.size(); i += std::max<size_t>(1, run.samples.size() / 24)) {
    const Sample& s = run.samples[i];
    out += fmt::format("| {} | {} | {} | {} | {} |\n", DurationText(s.time), Money(s.money),
                       Money(s.incomePerSecond), s.printers, s.level);
  }
  return out;
}

std::string PlotSvg(const BalanceRun& run, bool income) {
  constexpr double kW = 760, kH = 360, kLeft = 70, kRight = 50, kTop = 30, kBottom = 40;
  const auto value = [&](const Sample& s) { return income ? s.incomePerSecond : s.money; };
  double low = INFINITY, high = 0;
  // Only positive values set the range, as zero has no logarithm. If there are none, the axis runs
  // from 1 to 10.
  for (const Sample& s : run.samples)
    if (value(s) > 0) low = std::min(low, value(s)), high = std::max(high, value(s));
  if (!std::isfinite(low)) low = 1, high = 10;
  // The axis covers whole powers of ten: values from 35 to 4200 give exponents 1 to 4. At least
  // one decade is kept, so y never divides by zero when all values are equal.
  const double d0 = std::floor(std::log10(low)), d1 = std::max(d0 + 1, std::ceil(std::log10(high)));
  // The lower bound keeps x from dividing by zero in a run of no length.
  const double span = std::max(run.options.hours * 3600.0, 1.0);
  const auto x = [&](double t) { return kLeft + (kW - kLeft - kRight) * t / span; };
  const auto y = [&](double v) {
    // Values below the axis, zero included, are drawn on its bottom line. SVG's y grows downwards,
    // hence the 1 minus: with exponents 1 to 4, a value of 100 lies a third of the way up, at 30 +
    // 290 * 2 / 3 = 223.3.
    const double l = std::log10(std::max(v, std::pow(10.0, d0)));
    return kTop + (kH - kTop - kBottom) * (1 - (l - d0) / (d1 - d0));
  };
  std::string out = fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}\" height=\"{}\" font-family=\"sans-serif\" "
      "font-size=\"12\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      "<text x=\"{}\" y=\"18\" font-size=\"14\">{} over time (policy {}, log scale)</text>\n",
      kW, kH, kLeft, income ? "Income per second" : "Money", PolicyName(run.options.policy));
  for (double d = d0; d <= d1; ++d)
    out += fmt::format(
        "<line x1=\"{0}\" x2=\"{1}\" y1=\"{2:.1f}\" y2=\"{2:.1f}\" stroke=\"#ddd\"/><text x=\"{3}\" "
        "y=\"{4:.1f}\" "
        "text-anchor=\"end\">1e{5:.0f}</text>\n",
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
  out += "<polyline fill=\"none\" stroke=\"#d9731a\" stroke-width=\"2\" points=\"";
  for (const Sample& s : run.samples) out += fmt::format("{:.1f},{:.1f} ", x(s.time), y(value(s)));
  out += "\"/>\n";
  // Purchases as ticks along the bottom of the money plot.
  if (!income)
    for (const Purchase& p : run.purchases)
      out += fmt::format("<line x1=\"{0:.1f}\" x2=\"{0:.1f}\" y1=\"{1}\" y2=\"{2}\" stroke=\"#3a7bd5\"/>\n",
                         x(p.time), kH - kBottom, kH - kBottom - 6);
  out += "</svg>\n";
  return out;
}

namespace {

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  // Binary mode keeps the line ends as written on every platform.
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int RunBalanceCommand(const BalanceCommand& command) {
  // The simulated game saves into memory: the player's folder is only read, and a month of
  // level-ups does not wait for the disk.
  FakeFileSystem files;
  const std::string folder = "/balance";
  files.CreateDirectories(folder);
  if (command.dataDir) {
    std::error_code error;
    // Only regular files directly in the folder are copied. A folder that cannot be opened yields
    // no entries, and the check after the loop reports it.
    for (const auto& entry : std::filesystem::directory_iterator(*command.dataDir, error)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files.SetFile(folder + "/" + entry.path().filename().string(),
                    std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    if (error) {
      std::fprintf(stderr, "spoolhaven: --balance: cannot read %s: %s\n", command.dataDir->c_str(),
                   error.message().c_str());
      return 1;
    }
  }
  SessionOptions options;
  options.dataDir = folder;
  options.fileSystem = &files;
  options.assetDir = command.assetDir;
  options.seed = command.seed;
  options.now = DateTime::FromCivil({2026, 1, 1, 9, 0, 0});
  // Like the file system, this is declared before the session and so is destroyed after it.
  HeadlessBackend backend;
  std::string error;
  auto session = GameSession::Create(options, backend, error);
  if (!session) {
    std::fprintf(stderr, "spoolhaven: %s\n", error.c_str());
    return 1;
  }
  session->Frame();
  const auto began = std::chrono::steady_clock::now();
  const BalanceRun run = Simulate(*session, command.options);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  session->Quit();

  // The report goes to standard output and the timing line to standard error, so redirected output
  // holds the report alone.
  if (!command.reportPath) {
    std::printf("%s", ReportText(run, "(no plot without --report)", "(no plot without --report)").c_str());
  } else {
    const std::filesystem::path report(*command.reportPath);
    // For "out/run.md" the plots become "out/run-money.svg" and "out/run-income.svg". The report
    // links them by bare name, so the three files can be moved together.
    const std::string stem = report.stem().string();
    const std::filesystem::path folder = report.parent_path();
    const std::string moneyPlot = stem + "-money.svg", incomePlot = stem + "-income.svg";
    if (!WriteFile(report, ReportText(run, moneyPlot, incomePlot)) ||
        !WriteFile(folder / moneyPlot, PlotSvg(run, false)) ||
        !WriteFile(folder / incomePlot, PlotSvg(run, true))) {
      std::fprintf(stderr, "spoolhaven: cannot write %s\n", command.reportPath->c_str());
      return 1;
    }
  }
  std::fprintf(stderr, "spoolhaven: %s of play simulated in %.2f s of wall time\n",
               DurationText(command.options.hours * 3600.0).c_str(), wall);
  return 0;
}

}  // namespace sh::balance

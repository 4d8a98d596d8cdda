#pragma once
// The balance simulator for designers: plays a new game (or a copy of a data folder) with a
// purchase policy for hours or days of game time and reports when each upgrade and level-up
// came, and how money and income grew (spoolhaven --balance HOURS, docs/balance.md).
//
// The real scene provides the upgrades, prices, curves, economy and level bar; the printing
// line is advanced by the timelines of tools/PrinterCycleModel.h, one event per landing, so a
// game month takes seconds. Sales are credited to the purse directly (the real game saves on
// every sale); purchases and level-ups go through the game's own calls.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sh {
class GameSession;
namespace balance {

enum class Policy {
  kCheapest,  // buy the cheapest upgrade the moment it is affordable, as often as money allows
  kPayback,   // save for the upgrade that repays its price soonest from the income it adds
};

struct BalanceOptions {
  double hours = 1;
  Policy policy = Policy::kCheapest;
};

struct Purchase {
  double time;
  std::string upgrade;
  int level;  // the level bought
  double price;
};

struct LevelUp {
  double time;
  int level;  // the level reached
  double payout;
};

struct Sample {
  double time;
  double money;
  double incomePerSecond;  // the line's steady-state income at that moment
  int printers;
  int level;
};

struct BalanceRun {
  BalanceOptions options;
  std::vector<Purchase> purchases;
  std::vector<LevelUp> levelUps;
  std::vector<Sample> samples;
  double sales = 0;  // objects sold
  double salesMoney = 0;
  double levelUpMoney = 0;
  double money = 0;  // at the end
};

// Plays the session's game for the options' span (the session must have run its first frame).
BalanceRun Simulate(GameSession& session, const BalanceOptions& options);

// The report: a summary, the time to each upgrade level, every purchase and level-up, and the
// samples, as Markdown that links the two plots.
std::string ReportText(const BalanceRun& run, const std::string& moneyPlot, const std::string& incomePlot);
// Money over time, or income per second over time, as an SVG line plot with a log scale.
std::string PlotSvg(const BalanceRun& run, bool income);

// spoolhaven --balance: plays a new game, or the game saved in `dataDir` (only read: the
// simulated game saves into memory), and writes the report to `reportPath` with its two plots beside it
// (NAME-money.svg, NAME-income.svg), or prints it. Returns the exit code.
struct BalanceCommand {
  BalanceOptions options;
  std::optional<std::string> dataDir;
  std::optional<std::string> reportPath;
  std::string assetDir;  // empty: where the game finds its own
  uint64_t seed = 1;
};
int RunBalanceCommand(const BalanceCommand& command);

// "2 d 03 h", "1 h 05 min", "45 s".
std::string DurationText(double seconds);

}  // namespace balance
}  // namespace sh

#pragma once
// The balance simulator for designers: plays a new game (or a copy of a data folder) with a
// player policy for hours or days of game time and reports when each upgrade, level-up,
// prize, reward and merge came, and how money and income grew (spoolhaven --balance HOURS,
// docs/balance.md).
//
// The real scene provides the upgrades, prices, curves, economy, level bar, merge inventory
// and daily rewards; the printing line is advanced by the timelines of
// tools/PrinterCycleModel.h, one event per landing, and a long stretch in which nothing but
// printing happens is credited at the line's settled rate in one step, so three game months
// take well under ten seconds. Sales are credited to the purse directly (the real game saves
// on every sale); purchases, level-ups, prizes, rewards and merges go through the game's own
// calls.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/GoalsPlayer.h"
#include "workshop/WorkshopRules.h"

namespace sh {
class GameSession;
namespace balance {

inline constexpr double kDay = 86400.0;

enum class Policy {
  kCheapest,    // buy the cheapest upgrade the moment it is affordable, as often as money allows
  kPayback,     // save for the upgrade that repays its price soonest from the income it adds
  kTwiceDaily,  // payback purchases, but the player comes for ten minutes twice a day and the
                // game is closed in between (it earns then only what time away pays)
};

struct BalanceOptions {
  double hours = 1;
  Policy policy = Policy::kCheapest;
  // The golden printer's prizes (opened the moment they are ready while the player is there),
  // the daily rewards (claimed at every launch that offers one; a player who never leaves is
  // taken to launch the game again once a day) and merges (whenever two twins exist). Off:
  // the upgrades alone, the printers making the first catalogue object throughout.
  bool rewards = true;
  // The twice-daily player's visits: their length, and how far each one may start from its
  // half day (drawn evenly, so the visits do not fall on the same second each day).
  double visitMinutes = 10;
  double visitJitterMinutes = 30;
  uint64_t seed = 1;
  // A stretch of nothing but printing longer than this many seconds is credited in one step at
  // the line's settled rate; 0 lands every object.
  double skipAbove = 120;
  // With the rewards: the milestones claimed and the gem shop used whenever the player is at
  // the game (tools/GoalsPlayer.h). Off: gems only gather, as before the game had them.
  bool goals = true;
  // The long game: the player closes the workshop for a new one when that pays best (once
  // waiting for the next blueprint would take longer than each one of this workshop took on
  // average), and buys the cheapest perk level the blueprints pay for.
  bool rebuild = false;
  // The rules to play by; default: the game's own (assets/game.json, "workshops").
  std::optional<workshop::Rules> rules = std::nullopt;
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

struct Prize {
  double time;
  double money;  // 0 when the draw gave gems
  int gems;
};

struct DailyClaim {
  double time;
  int day;  // 1 to 7
  double money;
  int gems;
};

struct Merge {
  double time;
  int level;  // the level made
  bool raisedMergeLevel;
};

struct OfflinePayment {
  double time;
  double awaySeconds;
  double money;
};

struct Rebuild {
  double time;
  double worth;    // of the workshop closed
  int gained;      // blueprints drawn up
  int blueprints;  // in all, after
  double bonus;    // the income bonus of the new workshop
  int workshop;    // the new workshop's number
};

struct PerkPurchase {
  double time;
  std::string perk;
  int level;
  int cost;
};

// One visit of the twice-daily player, and what there was to do in it.
struct Visit {
  double start;
  double end;
  int purchases = 0;
  int merges = 0;
  int levelUps = 0;
  int perks = 0;
  bool rebuilt = false;
  bool prize = false;
  bool dailyReward = false;
  double offlineMoney = 0;
  // Something the player chose to do: a purchase, a merge, a rebuild or a perk (prizes,
  // rewards and time away are handed out whatever the player does).
  bool Worthwhile() const { return purchases > 0 || merges > 0 || rebuilt || perks > 0; }
};

struct Sample {
  double time;
  double money;
  double incomePerSecond;  // the line's steady-state income at that moment (while it runs)
  double earned;           // every gain since the start: sales, level-ups, prizes, rewards, time away
  int printers;
  int level;
  int mergeLevel;
  int blueprints;
};

struct BalanceRun {
  BalanceOptions options;
  std::vector<Purchase> purchases;
  std::vector<LevelUp> levelUps;
  std::vector<Prize> prizes;
  std::vector<DailyClaim> dailyClaims;
  std::vector<Merge> merges;
  std::vector<OfflinePayment> offline;
  std::vector<Rebuild> rebuilds;
  std::vector<PerkPurchase> perks;
  std::vector<Visit> visits;
  std::vector<MilestoneClaim> milestoneClaims;
  std::vector<ShopPurchase> shopPurchases;
  // The first moment each shop item's price was within the gems earned so far (by the item's
  // id): when a player who saved every gem for it could have had it.
  std::map<std::string, double> firstAffordable;
  // What the game offered: its milestones and shop items.
  std::vector<MilestoneDefinition> milestones;
  std::vector<ShopItemDefinition> shopItems;
  std::vector<std::string> objectNames;  // the catalogue's, in order
  double startOfDay = 0;                 // seconds past midnight by the game's clock at the start
  std::vector<Sample> samples;
  // One sample at the end of every whole day of the span.
  std::vector<Sample> daily;
  double sales = 0;  // objects sold
  double salesMoney = 0;
  double levelUpMoney = 0;
  double rewardMoney = 0;   // prizes and daily rewards
  double offlineMoney = 0;  // time away
  double shopMoney = 0;     // the gem shop's time warps
  int gemsEarned = 0;       // from rewards and milestones, all told
  double money = 0;         // at the end
  int gems = 0;             // at the end
  double wallSeconds = 0;   // what the simulation took
};

// Plays the session's game for the options' span (the session must have run its first frame).
BalanceRun Simulate(GameSession& session, const BalanceOptions& options);

// The player's actions of a run, in time order: every purchase, merge, rebuild and perk, the
// times between which the player found nothing to do.
std::vector<double> ActionTimes(const BalanceRun& run);
// The longest stretch between two actions (or the window's ends) inside [from, to], in
// seconds; for a player who is always there.
double LongestIdleStretch(const BalanceRun& run, double from, double to, double* startsAt = nullptr);
// The longest stretch inside [from, to] between two of `times` (or a window's end).
double LongestGap(std::vector<double> times, double from, double to);
// The longest run of whole days of the calendar in the run's span on none of which one of
// `times` falls; "at least every other day" is a run of at most one.
int LongestRunOfDaysWithout(const BalanceRun& run, const std::vector<double>& times);

// What the player earned per second over the last day of each whole week: the week's end
// income, measured over a day so that it does not depend on the hour the week ends at.
std::vector<double> WeeklyIncome(const BalanceRun& run);

// A labelled run beside others in one report (today's game, the same player without the
// new loop, ...).
struct LabelledRun {
  std::string label;
  const BalanceRun* run;
};

// The report: a summary and the goals, the time to each upgrade level, every purchase,
// level-up, prize, reward and merge, the visits, and the samples, as Markdown that links the
// two plots. `others` are drawn beside the main run in the plots and the summary.
std::string ReportText(const BalanceRun& run, const std::string& moneyPlot, const std::string& incomePlot,
                       const std::vector<LabelledRun>& others = {});
// Money over time, or income per second over time, as an SVG line plot with a log scale;
// one line per run, the first one's purchases as ticks on the money plot.
std::string PlotSvg(const std::vector<LabelledRun>& runs, bool income);

// spoolhaven --balance: plays a new game, or the game saved in `dataDir` (only read: the
// simulated game saves into memory), and writes the report to `reportPath` with its two plots
// beside it (NAME-money.svg, NAME-income.svg), or prints it. With `compare`, the same span is
// also played as the game was before the simulator knew rewards and merges (the upgrades
// alone) and drawn beside it. Returns the exit code.
struct BalanceCommand {
  BalanceOptions options;
  std::optional<std::string> dataDir;
  std::optional<std::string> reportPath;
  std::string assetDir;  // empty: where the game finds its own
  bool compare = true;
};
int RunBalanceCommand(const BalanceCommand& command);

// "2 d 03 h", "1 h 05 min", "45 s".
std::string DurationText(double seconds);
const char* PolicyName(Policy policy);

}  // namespace balance
}  // namespace sh

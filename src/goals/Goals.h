#pragma once
// Milestones and the gem shop as data: what each milestone counts and pays, what each shop item
// costs and gives, and the facts of a player's games that the milestones read. Pure functions
// only, so the game and the balance simulator measure progress the same way.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sh {

// What a milestone counts.
enum class GoalKind {
  Sales,            // objects sold, in all games on this device
  MoneyEarned,      // money gained, in all games
  Merges,           // merges made
  LevelUps,         // level-ups taken
  HoursPlayed,      // hours with the game in front
  DaysPlayed,       // days of the calendar on which the game was played
  Printers,         // printers standing in the row
  PlayerLevel,      // the player level
  MergeLevel,       // the merge level (the object every printer makes)
  UpgradeLevel,     // the level of one upgrade, named by the milestone
  DailyClaims,      // daily rewards claimed
  DailyStreak,      // daily rewards claimed on days in a row, the longest run
  GoldenPrizes,     // golden-printer prizes opened
  BoostTaps,        // taps on the boost button
  BoostFactor,      // the highest booster factor seen
  IncomePerSecond,  // the workshop's income per second, at its highest
  OwnedObjects,     // merge objects owned at once
  ShopPurchases,    // things bought in the gem shop
  Rebuilds,         // workshops rebuilt
};

// The kind of the name used in assets/game.json ("sales", "upgradeLevel", ...); nullopt for
// any other text.
std::optional<GoalKind> GoalKindFromName(std::string_view name);
std::string_view GoalKindName(GoalKind kind);

struct MilestoneDefinition {
  std::string id;     // stable: the goals file keeps claims by it
  std::string title;  // "Open for business"
  GoalKind kind = GoalKind::Sales;
  std::string upgrade;  // for UpgradeLevel
  double target = 1;
  int gems = 0;
};

// Everything the milestones read, gathered from a running game (or the simulator).
struct GoalFacts {
  double sales = 0;
  double moneyEarned = 0;
  double merges = 0;
  double levelUps = 0;
  double secondsPlayed = 0;
  double daysPlayed = 0;
  int printers = 0;
  int playerLevel = 1;
  int mergeLevel = 1;
  std::map<std::string, int> upgradeLevels;
  double dailyClaims = 0;
  double bestStreak = 0;
  double goldenPrizes = 0;
  double boostTaps = 0;
  double boostFactor = 1;
  double incomePerSecond = 0;
  int ownedObjects = 0;
  double shopPurchases = 0;
  double rebuilds = 0;
};

// Where a milestone stands: the value it counts, in the unit of its target.
double ProgressOf(const MilestoneDefinition& milestone, const GoalFacts& facts);
bool IsReached(const MilestoneDefinition& milestone, const GoalFacts& facts);
// How much of the way there, 0 to 1, for a progress bar: the booster factor, the merge level and
// the player level are counted from the 1 every game starts at, everything else from nothing.
double ProgressShare(const MilestoneDefinition& milestone, const GoalFacts& facts);

// The milestone's task in the player's words, from its kind and target, so the text can never
// ask for other than what is counted: "Sell 1,000 objects", "Unlock the Lamp", "Earn $1M in all".
// `objectNames` are the catalogue's, in order, for MergeLevel ("Unlock the Lamp"); may be empty.
std::string MilestoneTask(const MilestoneDefinition& milestone,
                          const std::vector<std::string>& objectNames = {});
// "640 / 1,000" (money and the income with "$").
std::string MilestoneProgressText(const MilestoneDefinition& milestone, const GoalFacts& facts);

// What a gem-shop item gives.
enum class ShopItemKind {
  TimeWarp,          // `hours` of the current income at once
  MergeObject,       // one merge object of `level`
  GoldenPrinterNow,  // the golden printer's running wait ended: its prize ready at once
  Turbo,             // the booster held at `factor` for `minutes` of play
};
std::optional<ShopItemKind> ShopItemKindFromName(std::string_view name);

struct ShopItemDefinition {
  std::string id;
  std::string title;  // "Time warp: 1 hour"
  ShopItemKind kind = ShopItemKind::TimeWarp;
  int gems = 1;
  double hours = 0;     // TimeWarp
  int level = 1;        // MergeObject
  float factor = 2.0f;  // Turbo
  double minutes = 0;   // Turbo
};

}  // namespace sh

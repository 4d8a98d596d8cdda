#pragma once
// The long game's arithmetic: what a workshop is worth, how many blueprints closing it draws up,
// what the blueprints raise the income by, and what the perks bought with them do. Pure
// functions of the rules (assets/game.json, "workshops") and the state (workshop.json), shared by
// the game and the balance simulator, so the two can never disagree.
//
// A workshop is worth its money and every upgrade level bought in it at the price paid, counted
// in what its printers made when it opened (a workshop that opened printing Vases at 45 each
// counts its money in Vases, four and a half Cups each): a merge helps the workshop it was made
// in, and the next one asks for as many objects as this one did, not for 4.5 times more. Closing
// it draws up the blueprints its worth reaches: the first needs `firstWorth`, and each one after
// needs `worthStep` times the worth of the one before, so every rebuild asks for a bigger
// workshop than the last.
//
// Every blueprint drawn up makes each later workshop bigger: its sales and level-ups pay
// `incomeStep` times more and its upgrades cost nearly as much more, `paceStep` less per
// blueprint, so the bigger workshop also earns faster for its size. With `worthStep` equal to
// `incomeStep` every workshop asks for the same climb at its own size: the rebuilds keep one
// rhythm through the months instead of running away or stalling. Blueprints are also spent on
// perks, which does not take back what they raise.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sh {

class GameManager;

namespace workshop {

// The perks, by what they change.
namespace perk_ids {
inline constexpr std::string_view kNightShift = "nightShift";    // time away pays the real income
inline constexpr std::string_view kHeadStart = "headStart";      // a new workshop opens further on
inline constexpr std::string_view kGoldenHours = "goldenHours";  // the golden printer waits less
inline constexpr std::string_view kGoldenTwins = "goldenTwins";  // its prize holds more objects
}  // namespace perk_ids

struct NightShiftLevel {
  double share = 0;  // of what the workshop earns a second while it runs
  double hours = 0;  // paid at most
};

struct Perk {
  std::string id;
  std::string name;        // "Night Shift"
  std::vector<int> costs;  // blueprints for each level, from level 1
  int MaxLevel() const { return static_cast<int>(costs.size()); }
};

struct Rules {
  // The (k + 1)-th blueprint needs a workshop worth the lesser of firstWorth x earlyStep^k and
  // worth x worthStep^k Cups: the first few come within the first days, each asking earlyStep
  // times more than the one before, until the slower step of the long run takes over.
  double firstWorth = 1e6;
  double earlyStep = 4;
  double worth = 3e8;
  double worthStep = 1.5;
  double incomeStep = 1.5;
  double paceStep = 0.01;
  std::vector<Perk> perks;
  // Night Shift level i + 1.
  std::vector<NightShiftLevel> nightShift;
  // Head Start level i + 1: the level lines a new workshop opens with.
  std::vector<std::vector<std::string>> headStart;
  // Golden Hours level i + 1: the golden printer's wait in hours.
  std::vector<double> goldenHours;
  // Golden Twins level i + 1: the merge objects in each golden prize.
  std::vector<int> goldenTwins;
  // Each upgrade's level in a new game (from "upgradeCategories"): worth counts the levels
  // above it.
  std::map<std::string, int, std::less<>> newGameLevels;

  const Perk* FindPerk(std::string_view id) const;
};

// What workshop.json keeps. A player who never closed a workshop has the default: workshop 1,
// no blueprints, no perks, and plays the game exactly as it was.
struct State {
  int workshop = 1;                  // the number of the workshop open now; 1 + the rebuilds
  int blueprints = 0;                // drawn up in all
  std::map<std::string, int> perks;  // level of each perk bought (absent: 0)
  // The Head Start level the open workshop opened with: its levels were given, not bought.
  int openedWithHeadStart = 0;
  // The merge level it opened at: its worth is counted in that level's objects.
  int openedAtMergeLevel = 1;
  // What the rebuild that opened this workshop drew up (0 in the first workshop).
  int lastGain = 0;
  // The opening of a new workshop is still to be shown (kept in the file so that a game closed
  // or killed before the moment still shows it at the next launch).
  bool welcomePending = false;

  bool operator==(const State&) const = default;

  bool Rebuilt() const { return workshop > 1; }
  int PerkLevel(std::string_view id) const;
  int Spent(const Rules& rules) const;
  int Unspent(const Rules& rules) const { return blueprints - Spent(rules); }
};

// The worth in Cups the (blueprints + 1)-th blueprint needs.
double CupsForNext(const Rules& rules, int blueprints);
// The most blueprints there can be: the income bonus stays below 1e250, so that a workshop's
// sales, prices and worth stay far inside a double's range however long the game is played.
int MostBlueprints(const Rules& rules);
// Blueprints in all that a workshop of `worth` reaches, its worth counted in Cups.
int BlueprintsReached(const Rules& rules, double worthInCups);
// What closing a workshop of `worth` (money) draws up now: the blueprints it reaches beyond
// those already drawn up (0 when it does not beat the best so far). `objectValue` is what the
// printers made when the workshop opened, against a Cup (OpeningObjectValue).
int BlueprintsFor(const Rules& rules, const State& state, double worth, double objectValue);
// The worth in money the next blueprint needs (the (blueprints + 1)-th).
double WorthForNext(const Rules& rules, int blueprints, double objectValue);
// The price of the object printed at `mergeLevel` against the Cup's (1 for the Cup).
double CupsPerObject(const GameManager& game, int mergeLevel);
// The same for the merge level the open workshop opened at.
inline double OpeningObjectValue(const GameManager& game, const State& state) {
  return CupsPerObject(game, state.openedAtMergeLevel);
}
// What every sale and level-up is multiplied by with this many blueprints (1 with none).
double IncomeBonus(const Rules& rules, int blueprints);
// What every upgrade price is multiplied by in a workshop opened with this many blueprints.
double PriceScale(const Rules& rules, int blueprints);

// The worth of the running workshop: its money and the price of every upgrade level above the
// levels it opened with.
double Worth(const GameManager& game, double money, const Rules& rules, const State& state);
// The level lines Head Start at `level` gives (empty at 0).
std::vector<std::string> OpeningLevels(const Rules& rules, int headStartLevel);
// The level lines of a new workshop: every upgrade of the game, in the game's order, at its
// new-game level or the one Head Start gives. Never empty, since an empty list is a new game's.
std::vector<std::string> NewWorkshopLevels(const GameManager& game, const Rules& rules, int headStartLevel);

// What time away pays with Night Shift at `level` for `awaySeconds` at `incomePerSecond`; 0 at
// level 0, where the game's own rule alone pays.
double NightShiftPay(const Rules& rules, int level, double awaySeconds, double incomePerSecond);
// The golden printer's wait with Golden Hours at `level`; `standard` at level 0.
double GoldenPrinterHours(const Rules& rules, int level, double standard);
// The merge objects of one golden prize with Golden Twins at `level`; `standard` at level 0.
int GoldenPrizeObjects(const Rules& rules, int level, int standard);

}  // namespace workshop
}  // namespace sh

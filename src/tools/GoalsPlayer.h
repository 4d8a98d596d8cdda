#pragma once
// The balance simulator's player at the milestones and the gem shop: claims every milestone
// the moment it is reached while at the game, and spends gems in the shop whenever they reach
// an item that is for sale, the item bought fewest times first (so every item is tried, and
// the gaps between purchases say how often the gems reach the shop's prices). The milestones'
// progress is measured by the game's own rules (goals/Goals.h) on the facts of the simulated
// run; what the shop gives is the game's own too.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "goals/Goals.h"

namespace sh::balance {

struct MilestoneClaim {
  double time;
  std::string id;
  int gems;
};

struct ShopPurchase {
  double time;
  std::string id;
  int gems;
  double money;  // a time warp's payment, else 0
};

class GoalsPlayer {
 public:
  GoalsPlayer(std::vector<MilestoneDefinition> milestones, std::vector<ShopItemDefinition> items);

  // What the run counts beside the game: daily claims and their run of days, golden prizes.
  void OnDailyClaim(double now);
  void OnGoldenPrize() { ++goldenPrizes_; }
  // The game is in front at `now`, seconds since a start `startOfDay` seconds past midnight.
  void SeePresent(double now, double startOfDay);
  // Adds the simulator's own counts to facts gathered from the game.
  void AddCounts(GoalFacts& facts) const;

  // The milestones reached and not claimed yet, in the data's order; marks them claimed.
  std::vector<const MilestoneDefinition*> TakeReached(const GoalFacts& facts);
  // The item the player buys next with `gems`, or null; `forSale` says whether the game
  // offers it now (the golden printer's only while its timer runs, ...).
  const ShopItemDefinition* Choose(int gems,
                                   const std::function<bool(const ShopItemDefinition&)>& forSale) const;
  void Bought(const ShopItemDefinition& item) { ++bought_[item.id], ++purchases_; }
  // Notes the first time each item's price was within reach of the gems earned so far: when a
  // player who saved every gem for it could have bought it.
  void SeeGems(double now, int gemsEarned, std::map<std::string, double>& firstAffordable) const;

  const std::vector<MilestoneDefinition>& Milestones() const { return milestones_; }
  const std::vector<ShopItemDefinition>& Items() const { return items_; }

 private:
  std::vector<MilestoneDefinition> milestones_;
  std::vector<ShopItemDefinition> items_;
  std::set<std::string> claimed_;
  std::map<std::string, int> bought_;
  int purchases_ = 0;
  int dailyClaims_ = 0;
  int streak_ = 0;
  int bestStreak_ = 0;
  double lastClaim_ = -1e300;
  int goldenPrizes_ = 0;
  int daysPlayed_ = 0;
  long lastDay_ = -1;
};

}  // namespace sh::balance

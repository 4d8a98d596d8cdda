/*
 * Keeps the simulated player's tallies and decides from them which milestones to claim and which
 * item to buy. AddCounts copies the tallies into the facts that TakeReached tests, while Choose
 * ranks items by the purchases recorded through Bought, so the caller has to report each one.
 */
#include "tools/GoalsPlayer.h"

#include <algorithm>
#include <cmath>

namespace sh::balance {

GoalsPlayer::GoalsPlayer(std::vector<MilestoneDefinition> milestones, std::vector<ShopItemDefinition> items)
    : milestones_(std::move(milestones)), items_(std::move(items)) {}

void GoalsPlayer::OnDailyClaim(double now) {
  // The next day's claim continues the run, as the daily cycle itself counts days.
  const bool nextDay = std::floor((now - lastClaim_) / 86400.0) == 1.0;
  // A gap of 24 up to, but not including, 48 hours extends the run; any other gap restarts it at
  // 1.
  streak_ = nextDay ? streak_ + 1 : 1;
  bestStreak_ = std::max(bestStreak_, streak_);
  ++dailyClaims_;
  lastClaim_ = now;
}

void GoalsPlayer::SeePresent(double now, double startOfDay) {
  // Days turn at midnight, not at the start: with startOfDay 36000, a now of 50400 gives 86400 and
  // so day 1.
  const long day = static_cast<long>(std::floor((now + startOfDay) / 86400.0));
  if (day != lastDay_) ++daysPlayed_, lastDay_ = day;
}

void GoalsPlayer::AddCounts(GoalFacts& facts) const {
  facts.dailyClaims = dailyClaims_;
  facts.bestStreak = bestStreak_;
  facts.goldenPrizes = goldenPrizes_;
  facts.shopPurchases = purchases_;
  facts.daysPlayed = daysPlayed_;
}

std::vector<const MilestoneDefinition*> GoalsPlayer::TakeReached(const GoalFacts& facts) {
  std::vector<const MilestoneDefinition*> reached;
  for (const MilestoneDefinition& m : milestones_)
    if (!claimed_.count(m.id) && IsReached(m, facts)) {
      claimed_.insert(m.id);
      // Points into milestones_, so the result must not outlive this player.
      reached.push_back(&m);
    }
  return reached;
}

const ShopItemDefinition* GoalsPlayer::Choose(
    int gems, const std::function<bool(const ShopItemDefinition&)>& forSale) const {
  const ShopItemDefinition* best = nullptr;
  int fewest = 0;
  for (const ShopItemDefinition& item : items_) {
    if (item.gems > gems || !forSale(item)) continue;
    const auto found = bought_.find(item.id);
    const int times = found == bought_.end() ? 0 : found->second;
    // The strict comparison leaves ties to the item listed first.
    if (!best || times < fewest) best = &item, fewest = times;
  }
  return best;
}

void GoalsPlayer::SeeGems(double now, int gemsEarned, std::map<std::string, double>& firstAffordable) const {
  // emplace keeps an existing entry, so later calls never overwrite the first time.
  for (const ShopItemDefinition& item : items_)
    if (item.gems <= gemsEarned) firstAffordable.emplace(item.id, now);
}

}  // namespace sh::balance

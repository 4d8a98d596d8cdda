// The simulated player and the event loop that carries the game through days of play.
//
// [SECTION] rates: the line's settled income, measured once per (speed, capacity)
// [SECTION] the simulation: the line, the level bar, the timed rewards, the player's turn
// [SECTION] the command: a fresh game (or a copy of a data folder) per run, the report files
//
// The loop advances from event to event: a sale (one of four timelines standing for the row
// lands and sells), the level bar asking for its tap, a prize coming ready, a visit starting or
// ending, a sample. While the player waits for money and nothing else comes, whole stretches of
// printing are credited at once at the line's settled rate and the timelines are moved past
// them; the events near each decision still come one landing at a time.
#include "tools/BalanceSimulator.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <queue>
#include <random>
#include <set>
#include <tuple>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/IncomeModel.h"
#include "core/LevelManager.h"
#include "goals/GoalsManager.h"
#include "merge/ObjectMergerManager.h"
#include "platform/engine/Scene.h"
#include "platform/host/headless/HeadlessBackend.h"
#include "platform/storage/FakeFileSystem.h"
#include "rewards/DailyReward.h"
#include "rewards/GoldenPrinterManager.h"
#include "rewards/OfflineEarningsUI.h"
#include "rewards/TimeManager.h"
#include "scene/GameSession.h"
#include "scene/WorkshopConfig.h"
#include "tools/PrinterCycleModel.h"
#include "workshop/WorkshopManager.h"
#include "workshop/WorkshopRules.h"

namespace sh::balance {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Timelines that stand for the whole row; each landing counts for printers / kLines objects.
constexpr int kLines = 4;
constexpr int kSamples = 240;
// Landings a steady-state rate is measured over.
constexpr int kRateLandings = 2000;
// The golden printer's wait, and a new game's first one (3.6 s).
constexpr double kPrizeWait = 12 * 3600.0;
constexpr double kFirstPrizeWait = 0.001 * 3600.0;
// What the twice-daily player does first at a launch takes a few seconds of tapping.
constexpr double kClaimDelay = 5.0;
// How often a player who is always there thinks about closing the workshop, between the
// moments something new comes.
constexpr double kRebuildCheck = 600.0;

// =============================================================================================
// [SECTION] rates
// =============================================================================================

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
  SaveablePrinterUpgrade* best = nullptr;
  double bestScore = kInf;
  SaveablePrinterUpgrade* cheapest = nullptr;
  const bool payback = policy != Policy::kCheapest;
  const double income = IncomePerSecond(game, rates);
  for (PrinterUpgradeCategory& category : game.UpgradesCategories)
    for (SaveablePrinterUpgrade& u : category.Category_Items) {
      if (!CanRise(u)) continue;
      const double price = u.GetUpgradePrice();
      if (!cheapest || price < cheapest->GetUpgradePrice()) cheapest = &u;
      if (!payback) continue;
      // What one more level adds to the income, by the same model, with the level tried on.
      ++u.CurrentLevel;
      const double gain = IncomePerSecond(game, rates) - income;
      --u.CurrentLevel;
      const double paybackSeconds = gain > 0 ? price / gain : kInf;
      if (paybackSeconds < bestScore) bestScore = paybackSeconds, best = &u;
    }
  return payback && best ? best : cheapest;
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

// =============================================================================================
// [SECTION] the simulation
// =============================================================================================

class Simulation {
 public:
  Simulation(GameSession& session, const BalanceOptions& options)
      : session_(session),
        options_(options),
        game_(*GameManager::Instance),
        economy_(*EconomyManager::Instance),
        levels_(LevelManager::Instance),
        merger_(ObjectMergerManager::Instance),
        daily_(DailyReward::Instance),
        random_(options.seed),
        goals_(
            GoalsManager::Instance ? GoalsManager::Instance->Milestones : std::vector<MilestoneDefinition>{},
            GoalsManager::Instance ? GoalsManager::Instance->ShopItems : std::vector<ShopItemDefinition>{}),
        rules_(options.rules ? *options.rules : ReadWorkshopRules(session.Config())) {
    run_.options = options;
    run_.options.rules.reset();
    run_.milestones = goals_.Milestones();
    run_.shopItems = goals_.Items();
    for (const PrinterObject& object : game_.AvailableObjects) run_.objectNames.push_back(object.ObjectName);
    end_ = options.hours * 3600.0;
    sampleEvery_ = end_ / kSamples;
    // A saved game plays on from its workshop: its blueprints, perks and opening.
    if (const WorkshopManager* workshop = WorkshopManager::Instance) state_ = workshop->State();
    state_.welcomePending = false;
    game_.IncomeBonus = workshop::IncomeBonus(rules_, state_.blueprints);
    game_.PriceScale = workshop::PriceScale(rules_, state_.blueprints);
  }

  BalanceRun Run();

 private:
  bool Visiting() const { return options_.policy == Policy::kTwiceDaily; }

  // --- the line ---
  void StartLine();
  void StopLine();
  void Skip(double seconds);
  void Sell();
  double NextSale() const { return sales_.empty() ? kInf : sales_.top().sale; }
  double Income() { return IncomePerSecond(game_, rates_); }

  // --- launches and visits ---
  void Launch();
  void Leave();
  double NextVisitStart() const;

  // --- the player ---
  void Turn();
  void Buy();
  double WantedPrice();
  void TakeLevelUp();
  void MergeTwins();
  void OpenPrize();
  void ClaimDaily();
  double PrizeWait() const;

  // --- the long game ---
  void ConsiderRebuild();
  void RebuildNow(double worth, int gained);
  void BuyPerks();
  double EarningRate(double worth);

  // --- milestones and the gem shop ---
  void UseGoals();
  GoalFacts Facts();
  bool ForSale(const ShopItemDefinition& item) const;
  void Give(const ShopItemDefinition& item, ShopPurchase& purchase);
  void GainGems(int gems) { economy_.AddGems(gems, false), run_.gemsEarned += gems; }
  double PresentSeconds() const;

  void Record(double& field, double amount) { field += amount, earned_ += amount; }
  void TakeSample(std::vector<Sample>& into);
  Visit* CurrentVisit() {
    return present_ && Visiting() && !run_.visits.empty() ? &run_.visits.back() : nullptr;
  }

  GameSession& session_;
  BalanceOptions options_;
  GameManager& game_;
  EconomyManager& economy_;
  LevelManager* levels_;
  ObjectMergerManager* merger_;
  DailyReward* daily_;
  std::mt19937_64 random_;
  RateCache rates_;
  GoalsPlayer goals_;
  BalanceRun run_;

  double now_ = 0;
  double end_ = 0;
  double earned_ = 0;
  double sampleEvery_ = 0;
  double nextSample_ = 0;
  double nextDay_ = kDay;

  // The line runs while the game is open (always, unless the player visits).
  bool present_ = false;
  std::vector<PrinterTimeline> lines_;
  std::priority_queue<Landing, std::vector<Landing>, std::greater<>> sales_;
  uint64_t lineSeed_ = 1000;
  double nextLevelUp_ = kInf;

  // Visits: the current one's end, the next one's index (visit k starts near k half days).
  double visitEnd_ = kInf;
  int nextVisit_ = 0;
  double leftAt_ = -kInf;

  double prizeReadyAt_ = kInf;
  // Seconds past midnight of the clock at the start, for the days of the calendar played.
  double startOfDay_ = 0;
  workshop::Rules rules_;
  workshop::State state_;
  double openedAt_ = 0;
  double nextCheck_ = kInf;
  // The workshop's worth at the player's recent turns, for its earning rate over a day.
  std::deque<std::pair<double, double>> worthSeen_;
  // The daily cycle: the last claim (relative time; -inf: never) and its day.
  double lastClaim_ = -kInf;
  int lastDay_ = 0;
};

// --- the line -------------------------------------------------------------------------------

void Simulation::StartLine() {
  lines_.clear();
  sales_ = {};
  for (int i = 0; i < kLines; ++i) {
    lines_.emplace_back(now_, lineSeed_++);
    const double landing = lines_.back().NextLanding([&] { return LevelsOf(game_); });
    if (std::isfinite(landing)) sales_.push({landing + game_.GetSpeedSaleTime(), i});
  }
  nextLevelUp_ = levels_ ? now_ + LevelFillSeconds(*levels_) : kInf;
}

void Simulation::StopLine() {
  // What lies in the crates when the game closes is not sold: the next launch starts empty.
  lines_.clear();
  sales_ = {};
  nextLevelUp_ = kInf;
}

void Simulation::Skip(double seconds) {
  const double rate = rates_.Rate(LevelsOf(game_));
  const double income = PrinterCount(game_) * SaleAmount(game_) * rate;
  economy_.currentMoney += income * seconds;
  Record(run_.salesMoney, income * seconds);
  run_.sales += PrinterCount(game_) * rate * seconds;
  for (PrinterTimeline& line : lines_) line.Shift(seconds);
  std::vector<Landing> pending;
  for (; !sales_.empty(); sales_.pop()) pending.push_back({sales_.top().sale + seconds, sales_.top().line});
  for (const Landing& l : pending) sales_.push(l);
  now_ += seconds;
}

void Simulation::Sell() {
  const Landing landing = sales_.top();
  sales_.pop();
  const double share = static_cast<double>(PrinterCount(game_)) / kLines;
  const double amount = share * SaleAmount(game_);
  economy_.currentMoney += amount;
  Record(run_.salesMoney, amount);
  run_.sales += share;
  const double next = lines_[landing.line].NextLanding([&] { return LevelsOf(game_); });
  if (std::isfinite(next)) sales_.push({next + game_.GetSpeedSaleTime(), landing.line});
}

// --- launches and visits --------------------------------------------------------------------

double Simulation::NextVisitStart() const {
  if (!Visiting()) return kInf;
  // Deterministic per visit, drawn from the seed: visit k starts within the jitter of k half
  // days (the first at once).
  if (nextVisit_ == 0) return 0;
  std::mt19937_64 draw(options_.seed * 7919 + static_cast<uint64_t>(nextVisit_));
  std::uniform_real_distribution<double> jitter(-options_.visitJitterMinutes * 60,
                                                options_.visitJitterMinutes * 60);
  return nextVisit_ * kDay / 2 + jitter(draw);
}

// The game starts: what time away pays, the day's reward, the line from empty crates.
void Simulation::Launch() {
  present_ = true;
  if (Visiting()) {
    run_.visits.push_back({now_, std::min(now_ + options_.visitMinutes * 60, end_)});
    visitEnd_ = run_.visits.back().end;
    ++nextVisit_;
  }
  if (std::isfinite(leftAt_)) {
    const double away = now_ - leftAt_;
    // The game's own rule: six minutes at least, two hours at most, one "Cup" a minute.
    if (away >= OfflineEarningsUI::kMinimumAwayMinutes * 60) {
      const float hours = static_cast<float>(std::min(away / 3600, OfflineEarningsUI::kMaximumPaidHours));
      // Night Shift pays a share of what the workshop earns while it runs, where that is more.
      const double amount = std::max(
          economy_.GetMoneyMadeInHours(hours),
          workshop::NightShiftPay(rules_, state_.PerkLevel(workshop::perk_ids::kNightShift), away, Income()));
      economy_.AddMoney(amount, false);
      Record(run_.offlineMoney, amount);
      run_.offline.push_back({now_, away, amount});
      if (Visit* visit = CurrentVisit()) visit->offlineMoney += amount;
    }
  }
  // The day's reward is decided at a launch only.
  if (options_.rewards) ClaimDaily();
  StartLine();
  nextCheck_ = now_ + kRebuildCheck;
  Turn();
}

void Simulation::Leave() {
  present_ = false;
  leftAt_ = now_;
  visitEnd_ = kInf;
  StopLine();
}

// --- the player -----------------------------------------------------------------------------

// What the player does whenever something new comes while they are at the game: a ready prize
// first, then the merges it brings, the milestones reached and the gem shop, then the purchases.
void Simulation::Turn() {
  if (!present_) return;
  if (options_.rewards && prizeReadyAt_ <= now_) {
    OpenPrize();
    MergeTwins();
  }
  UseGoals();
  if (options_.rebuild) {
    BuyPerks();
    ConsiderRebuild();
  }
  Buy();
}

// --- milestones and the gem shop ------------------------------------------------------------

double Simulation::PresentSeconds() const {
  if (!Visiting()) return now_;
  double present = 0;
  for (const Visit& v : run_.visits) present += std::max(0.0, std::min(v.end, now_) - v.start);
  return present;
}

GoalFacts Simulation::Facts() {
  GoalFacts f;
  f.sales = run_.sales;
  f.moneyEarned = earned_;
  f.merges = static_cast<double>(run_.merges.size());
  f.levelUps = static_cast<double>(run_.levelUps.size());
  f.secondsPlayed = PresentSeconds();
  f.printers = PrinterCount(game_);
  for (const PrinterUpgradeCategory& category : game_.UpgradesCategories)
    for (const SaveablePrinterUpgrade& upgrade : category.Category_Items)
      f.upgradeLevels.emplace(upgrade.GetUpgradeName(), upgrade.CurrentLevel);
  f.playerLevel = levels_ ? levels_->CurrentLevel : 1;
  if (merger_) {
    f.mergeLevel = merger_->currentLevel;
    f.ownedObjects = static_cast<int>(merger_->currentObjects.size());
  }
  f.incomePerSecond = Income();
  f.rebuilds = state_.workshop - 1;
  goals_.AddCounts(f);
  return f;
}

// The golden printer's prize can be had at once only while its wait runs; the simulated player
// never taps the boost, and comes for minutes at a time, so a turbo is not for them.
bool Simulation::ForSale(const ShopItemDefinition& item) const {
  switch (item.kind) {
    case ShopItemKind::GoldenPrinterNow:
      return options_.rewards && prizeReadyAt_ > now_;
    case ShopItemKind::MergeObject:
      return merger_ && item.level <= merger_->GetMaxLevel();
    case ShopItemKind::TimeWarp:
      return true;
    case ShopItemKind::Turbo:
      return false;
  }
  return false;
}

void Simulation::Give(const ShopItemDefinition& item, ShopPurchase& purchase) {
  switch (item.kind) {
    case ShopItemKind::TimeWarp:
      // What the game pays: the income model at the current levels, at the resting factor. The
      // row is counted from its upgrade: the scene's printers stay spawned through a rebuild
      // here, where the game opens the new workshop from its files.
      {
        income::IncomeLevels levels = income::IncomeLevelsOf(game_);
        levels.printers = PrinterCount(game_);
        purchase.money = income::IncomePerSecond(game_, levels) * item.hours * 3600.0;
      }
      economy_.AddMoney(purchase.money, false);
      Record(run_.shopMoney, purchase.money);
      break;
    case ShopItemKind::MergeObject:
      merger_->AddObject(item.level, false);
      MergeTwins();
      break;
    case ShopItemKind::GoldenPrinterNow:
      OpenPrize();
      MergeTwins();
      break;
    case ShopItemKind::Turbo:
      break;
  }
}

// Every milestone reached is claimed; then the gems go to the shop while they reach an item.
void Simulation::UseGoals() {
  if (!options_.rewards || !options_.goals) return;
  goals_.SeePresent(now_, startOfDay_);
  for (bool changed = true; changed;) {
    changed = false;
    for (const MilestoneDefinition* m : goals_.TakeReached(Facts())) {
      GainGems(m->gems);
      run_.milestoneClaims.push_back({now_, m->id, m->gems});
      changed = true;
    }
    goals_.SeeGems(now_, run_.gemsEarned, run_.firstAffordable);
    const ShopItemDefinition* item =
        goals_.Choose(economy_.currentGems, [&](const ShopItemDefinition& i) { return ForSale(i); });
    if (!item) continue;
    economy_.RemoveGems(item->gems);
    goals_.Bought(*item);
    ShopPurchase purchase{now_, item->id, item->gems, 0};
    Give(*item, purchase);
    run_.shopPurchases.push_back(purchase);
    changed = true;
  }
}

void Simulation::Buy() {
  for (SaveablePrinterUpgrade* u = Choose(game_, options_.policy, rates_);
       u && economy_.HasMoney(u->GetUpgradePrice()); u = Choose(game_, options_.policy, rates_)) {
    const double price = u->GetUpgradePrice();
    if (!u->TryToUpgrade()) break;
    u->OnUpgradeLevelUp.Invoke();
    run_.purchases.push_back({now_, u->GetUpgradeName(), u->CurrentLevel, price});
    if (Visit* visit = CurrentVisit()) ++visit->purchases;
  }
}

double Simulation::WantedPrice() {
  const SaveablePrinterUpgrade* u = Choose(game_, options_.policy, rates_);
  return u ? u->GetUpgradePrice() : kInf;
}

void Simulation::TakeLevelUp() {
  const double before = economy_.currentMoney;
  levels_->OnLevelUp.Invoke();
  Record(run_.levelUpMoney, economy_.currentMoney - before);
  run_.levelUps.push_back({now_, levels_->CurrentLevel, levels_->GetMoneyOnLevelUp()});
  if (Visit* visit = CurrentVisit()) ++visit->levelUps;
  nextLevelUp_ = now_ + LevelFillSeconds(*levels_);
}

// Whenever two objects of one level lie on the board, the player drops one on the other: the
// board's own sequence (two out, one of the next level in, the merge level raised by the first
// of a new level), lowest level first, so one prize may ripple up several levels.
void Simulation::MergeTwins() {
  if (!merger_) return;
  for (;;) {
    std::map<int, int> counts;
    for (const int level : merger_->currentObjects) ++counts[level];
    const auto twin = std::find_if(counts.begin(), counts.end(), [&](const auto& entry) {
      return entry.second >= 2 && entry.first + 1 <= merger_->GetMaxLevel();
    });
    if (twin == counts.end()) return;
    const int level = twin->first;
    merger_->RemoveObject(level);
    merger_->RemoveObject(level);
    merger_->AddObject(level + 1, false);
    const bool raised = level + 1 > merger_->currentLevel;
    if (raised) merger_->IncreaseCurrentLevel();
    run_.merges.push_back({now_, level + 1, raised});
    if (Visit* visit = CurrentVisit()) ++visit->merges;
  }
}

// The golden printer's two prizes, drawn as the game draws them, and the wait armed again at
// once ("Restart").
void Simulation::OpenPrize() {
  std::uniform_int_distribution<int> coin(0, 1);
  Prize prize{now_, 0, 0};
  if (coin(random_) == 1) {
    prize.gems = GoldenPrinterManager::kPrizeGems;
    GainGems(prize.gems);
  } else {
    prize.money = GoldenPrinterManager::kPrizeMoney;
    economy_.AddMoney(prize.money, false);
    Record(run_.rewardMoney, prize.money);
  }
  if (merger_) {
    const int objects =
        workshop::GoldenPrizeObjects(rules_, state_.PerkLevel(workshop::perk_ids::kGoldenTwins), 1);
    for (int i = 0; i < objects; ++i) merger_->AddObject(GoldenPrinterManager::kPrizeObjectLevel, false);
  }
  run_.prizes.push_back(prize);
  goals_.OnGoldenPrize();
  if (Visit* visit = CurrentVisit()) visit->prize = true;
  prizeReadyAt_ = now_ + PrizeWait();
}

double Simulation::PrizeWait() const {
  return workshop::GoldenPrinterHours(rules_, state_.PerkLevel(workshop::perk_ids::kGoldenHours),
                                      kPrizeWait / 3600) *
         3600;
}

// --- the long game --------------------------------------------------------------------------

// The worth grows at the line's income for a player who is always there; for one who comes
// and goes, by what it grew over the last day (visits and time away together).
double Simulation::EarningRate(double worth) {
  if (!Visiting()) return Income();
  worthSeen_.emplace_back(now_, worth);
  while (worthSeen_.size() > 2 && worthSeen_[1].first <= now_ - kDay) worthSeen_.pop_front();
  const auto [then, was] = worthSeen_.front();
  return now_ > then ? (worth - was) / (now_ - then) : 0.0;
}

// Closing the workshop pays best once the next blueprint would take longer to reach than each
// one of this workshop took on average: from then on staying lowers the blueprints per hour.
void Simulation::ConsiderRebuild() {
  const double worth = workshop::Worth(game_, economy_.currentMoney, rules_, state_);
  const double rate = EarningRate(worth);
  const double value = workshop::OpeningObjectValue(game_, state_);
  const int gained = workshop::BlueprintsFor(rules_, state_, worth, value);
  if (gained < 1) return;
  const double needed = workshop::WorthForNext(rules_, state_.blueprints + gained, value) - worth;
  const double wait = rate > 0 ? needed / rate : kInf;
  if (wait * gained <= now_ - openedAt_) return;
  RebuildNow(worth, gained);
}

// The new workshop as the game opens it: the record of a new game with the gems, the merge
// board and the merge level kept, the upgrades at their opening levels, the blueprints added.
void Simulation::RebuildNow(double worth, int gained) {
  state_.blueprints += gained;
  ++state_.workshop;
  state_.openedWithHeadStart = state_.PerkLevel(workshop::perk_ids::kHeadStart);
  state_.openedAtMergeLevel = merger_ ? merger_->currentLevel : 1;
  economy_.currentMoney = 0;
  game_.SetUpgradesLevelsForSave(workshop::NewWorkshopLevels(game_, rules_, state_.openedWithHeadStart));
  if (levels_) levels_->SetCurrentLevel(1);
  game_.IncomeBonus = workshop::IncomeBonus(rules_, state_.blueprints);
  game_.PriceScale = workshop::PriceScale(rules_, state_.blueprints);
  run_.rebuilds.push_back({now_, worth, gained, state_.blueprints, game_.IncomeBonus, state_.workshop});
  if (Visit* visit = CurrentVisit()) visit->rebuilt = true;
  openedAt_ = now_;
  worthSeen_.clear();
  // The game opens the new workshop from its files: empty crates, an empty level bar.
  StartLine();
  BuyPerks();
}

void Simulation::BuyPerks() {
  for (;;) {
    const workshop::Perk* best = nullptr;
    int bestCost = 0;
    for (const workshop::Perk& perk : rules_.perks) {
      const int level = state_.PerkLevel(perk.id);
      if (level >= perk.MaxLevel()) continue;
      const int cost = perk.costs[static_cast<size_t>(level)];
      if (cost <= state_.Unspent(rules_) && (!best || cost < bestCost)) best = &perk, bestCost = cost;
    }
    if (!best) return;
    const int level = ++state_.perks[best->id];
    run_.perks.push_back({now_, best->id, level, bestCost});
    if (Visit* visit = CurrentVisit()) ++visit->perks;
  }
}

// The daily cycle as the game decides it at a launch: whole days since the last claim, the next
// day after one, the first again after two or more (or after the seventh).
void Simulation::ClaimDaily() {
  if (!daily_ || daily_->DailyRewards.empty()) return;
  int day = 1;
  if (std::isfinite(lastClaim_)) {
    const auto days = static_cast<long>(std::floor((now_ - lastClaim_) / kDay));
    if (days < 1) return;
    const int count = static_cast<int>(daily_->DailyRewards.size());
    day = days == 1 && lastDay_ < count ? lastDay_ + 1 : 1;
  }
  const DailyRewardObject& reward = daily_->DailyRewards[static_cast<size_t>(day - 1)];
  DailyClaim claim{now_, day, 0, 0};
  if (reward.RewardType == DailyRewardType::Gems) {
    claim.gems = reward.Amount;
    GainGems(reward.Amount);
  } else {
    claim.money = reward.Amount;
    economy_.AddMoney(reward.Amount, false);
    Record(run_.rewardMoney, reward.Amount);
  }
  run_.dailyClaims.push_back(claim);
  if (Visit* visit = CurrentVisit()) visit->dailyReward = true;
  lastClaim_ = now_;
  lastDay_ = day;
  goals_.OnDailyClaim(now_);
}

void Simulation::TakeSample(std::vector<Sample>& into) {
  into.push_back({now_, economy_.currentMoney, Income(), earned_, PrinterCount(game_),
                  levels_ ? levels_->CurrentLevel : 0, merger_ ? merger_->currentLevel : 1,
                  state_.blueprints});
}

BalanceRun Simulation::Run() {
  const auto began = std::chrono::steady_clock::now();
  Scene& scene = session_.GetScene();
  // The timed rewards as the saved game left them: a new game's first prize comes after 3.6
  // seconds, a prize already waiting at once; a day already claimed today waits for its 24 h.
  {
    const std::string now = FormatIsoDateTime(TimeManager::NowAsStored(scene));
    if (now.size() >= 19)
      startOfDay_ = std::stoi(now.substr(11, 2)) * 3600.0 + std::stoi(now.substr(14, 2)) * 60.0 +
                    std::stoi(now.substr(17, 2));
    run_.startOfDay = startOfDay_;
  }
  if (options_.rewards) {
    const DateTime clock = TimeManager::NowAsStored(scene);
    const auto timer = TimeManager::ReadStored(scene, GoldenPrinterManager::kTimerKey);
    const GoldenPrinterManager* golden = GoldenPrinterManager::Instance;
    if (timer && golden && !golden->IsPrizeOpened())
      prizeReadyAt_ = std::max(0.0, (*timer - clock).TotalSeconds());
    else
      prizeReadyAt_ = timer ? 0.0 : kFirstPrizeWait;  // opened and not restarted, or never armed
    if (const auto claimed = TimeManager::ReadStored(scene, DailyReward::kPlayDateOldKey);
        claimed && daily_) {
      lastClaim_ = (*claimed - clock).TotalSeconds();
      lastDay_ = daily_->lastReward;
    }
  }
  if (!Visiting()) Launch();

  for (;;) {
    const double nextVisit = present_ ? kInf : NextVisitStart();
    const double claimAgain = !Visiting() && present_ && options_.rewards && std::isfinite(lastClaim_)
                                  ? lastClaim_ + kDay + kClaimDelay
                                  : kInf;
    const double prize = present_ && options_.rewards ? std::max(prizeReadyAt_, now_) : kInf;
    const double check = present_ && options_.rebuild ? nextCheck_ : kInf;
    const double next =
        std::min({nextLevelUp_, nextSample_, nextDay_, prize, claimAgain, check, visitEnd_, nextVisit, end_});
    // A long wait for money with nothing else coming: printed through in one step.
    if (present_ && !sales_.empty()) {
      const double income = Income();
      const double want = WantedPrice();
      const double affordAt = income > 0 && std::isfinite(want)
                                  ? now_ + std::max(0.0, want - economy_.currentMoney) / income
                                  : kInf;
      const double horizon = std::min(next, affordAt);
      if (options_.skipAbove > 0 && horizon - now_ > options_.skipAbove && NextSale() < horizon) {
        Skip(horizon - now_);
        if (horizon == affordAt) Buy();
        continue;
      }
    }
    now_ = std::min(NextSale(), next);
    if (now_ >= end_) break;
    if (now_ == nextSample_) {
      TakeSample(run_.samples);
      nextSample_ += sampleEvery_;
    } else if (now_ == nextDay_) {
      TakeSample(run_.daily);
      nextDay_ += kDay;
    } else if (now_ == visitEnd_) {
      Leave();
    } else if (now_ == nextVisit) {
      Launch();
    } else if (now_ == nextLevelUp_) {
      // The player takes every level-up the moment the bar asks.
      TakeLevelUp();
      Turn();
    } else if (now_ == claimAgain) {
      // The player who never leaves opens the game anew once a day.
      ClaimDaily();
      Turn();
    } else if (now_ == prize) {
      Turn();
    } else if (now_ == check) {
      nextCheck_ = now_ + kRebuildCheck;
      Turn();
    } else {
      Sell();
      Buy();
    }
  }
  now_ = end_;
  TakeSample(run_.samples);
  if (std::fmod(end_, kDay) == 0 && end_ > 0) TakeSample(run_.daily);
  // The purse was credited behind the economy's back; one call tells its listeners and saves.
  economy_.AddMoney(0, false);
  run_.money = economy_.currentMoney;
  run_.gems = economy_.currentGems;
  run_.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return run_;
}

}  // namespace

BalanceRun Simulate(GameSession& session, const BalanceOptions& options) {
  return Simulation(session, options).Run();
}

std::vector<double> ActionTimes(const BalanceRun& run) {
  std::vector<double> times;
  for (const Purchase& p : run.purchases) times.push_back(p.time);
  for (const Merge& m : run.merges) times.push_back(m.time);
  for (const Rebuild& r : run.rebuilds) times.push_back(r.time);
  for (const PerkPurchase& p : run.perks) times.push_back(p.time);
  std::sort(times.begin(), times.end());
  return times;
}

double LongestIdleStretch(const BalanceRun& run, double from, double to, double* startsAt) {
  double last = from, longest = 0, start = from;
  const auto consider = [&](double t) {
    if (t - last > longest) longest = t - last, start = last;
    last = t;
  };
  for (const double t : ActionTimes(run))
    if (t >= from && t <= to) consider(t);
  consider(to);
  if (startsAt) *startsAt = start;
  return longest;
}

double LongestGap(std::vector<double> times, double from, double to) {
  std::sort(times.begin(), times.end());
  double last = from, longest = 0;
  for (const double t : times) {
    if (t < from) continue;
    if (t > to) break;
    longest = std::max(longest, t - last);
    last = t;
  }
  return std::max(longest, to - last);
}

int LongestRunOfDaysWithout(const BalanceRun& run, const std::vector<double>& times) {
  const auto day = [&](double t) { return static_cast<long>(std::floor((t + run.startOfDay) / kDay)); };
  const long first = day(0), last = day(std::max(run.options.hours * 3600.0 - 1, 0.0));
  std::set<long> days;
  for (const double t : times) days.insert(day(t));
  int longest = 0, current = 0;
  for (long d = first; d <= last; ++d) {
    current = days.count(d) ? 0 : current + 1;
    longest = std::max(longest, current);
  }
  return longest;
}

std::vector<double> WeeklyIncome(const BalanceRun& run) {
  std::vector<double> weeks;
  for (size_t day = 7; day <= run.daily.size(); day += 7) {
    const double before = day >= 2 ? run.daily[day - 2].earned : 0.0;
    weeks.push_back((run.daily[day - 1].earned - before) / kDay);
  }
  return weeks;
}

const char* PolicyName(Policy p) {
  switch (p) {
    case Policy::kPayback:
      return "payback";
    case Policy::kTwiceDaily:
      return "twice-daily";
    case Policy::kCheapest:
      break;
  }
  return "cheapest";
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

// =============================================================================================
// [SECTION] the command
// =============================================================================================

namespace {

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  // Binary mode keeps the line ends as written on every platform.
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// Plays one run on a fresh session over a memory copy of the folder's files.
std::optional<BalanceRun> PlayOnCopy(const std::map<std::string, std::string>& files,
                                     const BalanceCommand& command, const BalanceOptions& options,
                                     std::string& error) {
  // The simulated game saves into memory: the player's folder is only read, and a month of
  // level-ups does not wait for the disk.
  FakeFileSystem memory;
  const std::string folder = "/balance";
  memory.CreateDirectories(folder);
  for (const auto& [name, bytes] : files) memory.SetFile(folder + "/" + name, bytes);
  SessionOptions session;
  session.dataDir = folder;
  session.fileSystem = &memory;
  session.assetDir = command.assetDir;
  session.seed = options.seed;
  session.now = DateTime::FromCivil({2026, 1, 1, 9, 0, 0});
  HeadlessBackend backend;
  auto game = GameSession::Create(session, backend, error);
  if (!game) return std::nullopt;
  game->Frame();
  BalanceRun run = Simulate(*game, options);
  game->Quit();
  return run;
}

}  // namespace

int RunBalanceCommand(const BalanceCommand& command) {
  std::map<std::string, std::string> files;
  if (command.dataDir) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(*command.dataDir, error)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().filename().string()] =
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (error) {
      std::fprintf(stderr, "spoolhaven: --balance: cannot read %s: %s\n", command.dataDir->c_str(),
                   error.message().c_str());
      return 1;
    }
  }
  std::string error;
  const auto run = PlayOnCopy(files, command, command.options, error);
  if (!run) {
    std::fprintf(stderr, "spoolhaven: %s\n", error.c_str());
    return 1;
  }
  // Beside it: the same player in today's game (without the long game), and the same span as
  // the simulator played it before it knew prizes, rewards and merges (the upgrades alone, the
  // player always there).
  std::optional<BalanceRun> today, upgradesOnly;
  std::vector<LabelledRun> others;
  if (command.compare && command.options.rebuild) {
    BalanceOptions without = command.options;
    without.rebuild = false;
    today = PlayOnCopy(files, command, without, error);
    if (!today) {
      std::fprintf(stderr, "spoolhaven: %s\n", error.c_str());
      return 1;
    }
    others.push_back({"today's game, no rebuilds", &*today});
  }
  if (command.compare && command.options.rewards) {
    BalanceOptions alone = command.options;
    alone.rewards = false;
    alone.rebuild = false;
    if (alone.policy == Policy::kTwiceDaily) alone.policy = Policy::kPayback;
    upgradesOnly = PlayOnCopy(files, command, alone, error);
    if (!upgradesOnly) {
      std::fprintf(stderr, "spoolhaven: %s\n", error.c_str());
      return 1;
    }
    others.push_back({"upgrades alone, always there (the simulator before)", &*upgradesOnly});
  }
  // And the same player as the game was before it had milestones and the gem shop, so their
  // share of the pace shows.
  std::optional<BalanceRun> withoutGoals;
  if (command.compare && command.options.rewards && command.options.goals) {
    BalanceOptions plain = command.options;
    plain.goals = false;
    withoutGoals = PlayOnCopy(files, command, plain, error);
    if (!withoutGoals) {
      std::fprintf(stderr, "spoolhaven: %s\n", error.c_str());
      return 1;
    }
    others.push_back({"without milestones and the gem shop", &*withoutGoals});
  }

  if (!command.reportPath) {
    std::printf("%s",
                ReportText(*run, "(no plot without --report)", "(no plot without --report)", others).c_str());
  } else {
    const std::filesystem::path report(*command.reportPath);
    const std::string stem = report.stem().string();
    const std::filesystem::path folder = report.parent_path();
    const std::string moneyPlot = stem + "-money.svg", incomePlot = stem + "-income.svg";
    std::vector<LabelledRun> all{{command.options.rebuild ? "with rebuilds" : "this run", &*run}};
    all.insert(all.end(), others.begin(), others.end());
    if (!WriteFile(report, ReportText(*run, moneyPlot, incomePlot, others)) ||
        !WriteFile(folder / moneyPlot, PlotSvg(all, false)) ||
        !WriteFile(folder / incomePlot, PlotSvg(all, true))) {
      std::fprintf(stderr, "spoolhaven: cannot write %s\n", command.reportPath->c_str());
      return 1;
    }
  }
  std::fprintf(stderr, "spoolhaven: %s of play simulated in %.2f s of wall time\n",
               DurationText(command.options.hours * 3600.0).c_str(), run->wallSeconds);
  return 0;
}

}  // namespace sh::balance

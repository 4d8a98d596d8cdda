/*
 * Keeps the player's goals state in a file of its own, notices milestones as they are reached,
 * pays their gems and sells the gem shop's items. Update and Start call Observe, which first
 * brings the counters in state_ up to date, then gathers Facts and records what is reached; such
 * changes are marked dirty and written later by Flush. Claim and Buy take another path: they edit
 * a copy of the state and hand it to Commit, which writes it together with the save record and, if
 * needed, the preferences. Only after Commit succeeds do the running managers take over the new
 * values.
 */
#include "goals/GoalsManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/IncomeModel.h"
#include "core/LevelManager.h"
#include "core/NumberSystem.h"
#include "merge/ObjectMergerManager.h"
#include "persistence/GameValues.h"
#include "persistence/SaveController.h"
#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"
#include "platform/services/DateTime.h"
#include "platform/storage/FileGroup.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/StateFile.h"
#include "platform/ui/Widgets.h"
#include "printing/SpeedBoosterButtonManager.h"
#include "rewards/DailyReward.h"
#include "rewards/GoldenPrinterManager.h"
#include "rewards/TimeManager.h"
#include "shell/AudioManager.h"
#include "shell/StatisticsManager.h"
#include "workshop/WorkshopManager.h"

namespace sh {

// Set in Awake and cleared in OnDestroy, so callers must expect null outside that span.
GoalsManager* GoalsManager::Instance = nullptr;

namespace {

// Adds in 64 bits, where two int-sized amounts cannot overflow, then clamps to what a gem count
// may hold: 5 gems less 8 give 0, and a sum past the int maximum stays at the maximum.
int SaturatingGemSum(int gems, int64_t more) {
  const int64_t sum = static_cast<int64_t>(gems) + more;
  return static_cast<int>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int>::max()));
}

// Commit names its files relative to the data folder, while the preference store gives a path;
// this takes what follows the last slash, or the whole text when there is none.
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// [SECTION] Life cycle and the file

void GoalsManager::Awake() {
  Instance = this;
  // The path must be set before Load, and Flush uses the same one later.
  path_ = GetScene().GetServices().dataFolder + "/" + kFileName;
  Load();
}

void GoalsManager::OnDestroy() {
  // Leaves the pointer alone if another instance has taken it over meanwhile.
  if (Instance == this) Instance = nullptr;
}

void GoalsManager::Load() {
  IFileSystem* fs = GetScene().GetServices().fileSystem;
  if (!fs) return;
  const StateFileRead read = ReadStateFile(*fs, path_, kMaxFileBytes);
  // No file yet is the normal first run: state_ keeps its defaults and writing stays allowed.
  if (read.outcome == StateFileRead::Outcome::Missing) return;
  if (read.outcome == StateFileRead::Outcome::Unreadable) {
    // Perhaps whole and only unreadable now: nothing written over it, nothing claimed or bought
    // against it in this run.
    readOnly_ = true;
    DebugLog::Log("Goals: " + path_ + " could not be read now (" + read.message +
                  "); it is left as it is and nothing is written to it");
    return;
  }
  int damaged = 0;
  // FromJson returns a usable state even from a damaged file and reports the damage through the
  // second argument.
  state_ = GoalsState::FromJson(read.root, damaged);
  if (damaged == 0) return;
  // The next write replaces the damaged fields; the file as it was is kept first.
  KeepDamagedStateAside(*fs, path_, damaged, "Goals");
  // Marked dirty so that the repaired state reaches the disk at the next Flush even if nothing
  // else changes.
  dirty_ = true;
}

void GoalsManager::Start() {
  if (SpeedBoosterButtonManager* booster = SpeedBoosterButtonManager::Instance)
    if (booster->speedButton)
      booster->speedButton->onClick.AddListener([this] {
        // Stops at 2^53, up to which a double holds every whole number exactly; Facts hands this
        // count on as a double.
        state_.boostTaps = std::min<int64_t>(state_.boostTaps + 1, int64_t{1} << 53);
        dirty_ = true;
      });
  // What the player can afford depends on the gems, so a change there is passed on to the
  // listeners of this manager.
  if (EconomyManager::Instance)
    EconomyManager::Instance->OnGemsUpdates.AddListener([this] { OnChanged.Invoke(); });
  // Turbo time left in the loaded state must be handed to the booster again.
  HoldTurbo();
  // The first look comes at once instead of after kObserveSeconds, so a reward taken in an earlier
  // run is counted at launch.
  Observe();
}

void GoalsManager::Update() {
  // While paused, neither the turbo nor the two timers below advance.
  if (paused_) return;
  const double dt = GetScene().DeltaTime();
  // Sampled each frame, since Observe runs too seldom to catch a short peak of the booster.
  if (const SpeedBoosterButtonManager* booster = SpeedBoosterButtonManager::Instance)
    boostSeen_ = std::max(boostSeen_, booster->currentSpeed);
  if (state_.turboSeconds > 0) {
    // The max makes the last step land on exactly 0, which the comparison below relies on: 0.01
    // seconds left and a frame of 0.02 give 0, and the hold is released once.
    state_.turboSeconds = std::max(0.0, state_.turboSeconds - dt);
    dirty_ = true;
    if (state_.turboSeconds == 0) {
      HoldTurbo();
      OnChanged.Invoke();
    }
  }
  // Observe and Flush reset their own timers, so a call from elsewhere also postpones the next
  // periodic one.
  if ((sinceObserve_ += dt) >= kObserveSeconds) Observe();
  if ((sinceWrite_ += dt) >= kWriteEverySeconds) Flush();
}

void GoalsManager::OnApplicationPause(bool paused) {
  paused_ = paused;
  // Written now because a paused game may be ended before Update runs again.
  if (paused) Flush();
}

void GoalsManager::OnApplicationQuit() { Flush(); }

void GoalsManager::Flush() {
  // Reset before the early returns, so a failed write is tried again after a full interval and not
  // on every frame.
  sinceWrite_ = 0;
  if (!dirty_ || readOnly_) return;
  IFileSystem* fs = GetScene().GetServices().fileSystem;
  if (!fs) return;
  const FsResult written = AtomicWriteFile(*fs, path_, state_.ToJson().dump());
  if (written) {
    // Cleared on success alone; after a failure the state stays dirty for the next try. The log
    // flag is reset with it, so a later series of failures is logged again, once.
    dirty_ = false;
    writeFailureLogged_ = false;
  } else if (!writeFailureLogged_) {
    // Kept in memory and tried again at the next write.
    DebugLog::Log("Goals: " + written.message);
    writeFailureLogged_ = true;
  }
}

// [SECTION] Milestones

GoalFacts GoalsManager::Facts() const {
  // Each manager that is absent leaves its facts at their defaults, such as player level 1 and no
  // sales, so this works in a scene that lacks some of them.
  GoalFacts f;
  if (const StatisticsManager* stats = StatisticsManager::Instance) {
    const StatisticsManager::Totals& t = stats->GetTotals();
    f.sales = static_cast<double>(t.sales);
    f.moneyEarned = t.moneyEarned;
    f.merges = static_cast<double>(t.merges);
    f.levelUps = static_cast<double>(t.levelUps);
    f.secondsPlayed = t.secondsPlayed;
  }
  if (const GameManager* game = GameManager::Instance) {
    f.printers = static_cast<int>(game->SpawnedPrinters.size());
    // Levels are stored under the upgrade's name, which a milestone's upgrade field must match
    // exactly. If two upgrades share a name, emplace keeps the first.
    for (const PrinterUpgradeCategory& category : game->UpgradesCategories)
      for (const SaveablePrinterUpgrade& upgrade : category.Category_Items)
        f.upgradeLevels.emplace(upgrade.GetUpgradeName(), upgrade.CurrentLevel);
    f.incomePerSecond = income::IncomePerSecond(*game, income::IncomeLevelsOf(*game));
  }
  if (const LevelManager* level = LevelManager::Instance) f.playerLevel = level->CurrentLevel;
  if (const ObjectMergerManager* merger = ObjectMergerManager::Instance) {
    f.mergeLevel = merger->currentLevel;
    f.ownedObjects = static_cast<int>(merger->currentObjects.size());
  }
  f.dailyClaims = static_cast<double>(state_.dailyClaims);
  f.bestStreak = static_cast<double>(state_.bestStreak);
  f.goldenPrizes = static_cast<double>(state_.goldenPrizes);
  f.boostTaps = static_cast<double>(state_.boostTaps);
  // The peak gathered by Update, not the present speed, which may have dropped again between two
  // looks.
  f.boostFactor = boostSeen_;
  f.shopPurchases = static_cast<double>(state_.shopPurchases);
  f.daysPlayed = static_cast<double>(state_.daysPlayed);
  if (const WorkshopManager* workshop = WorkshopManager::Instance) f.rebuilds = workshop->Rebuilds();
  return f;
}

void GoalsManager::Observe() {
  sinceObserve_ = 0;
  // Both calls come before Facts because they change the counters in state_ that Facts copies; the
  // other way round, a milestone would be noticed one look late.
  SeeRewardMarks();
  SeeToday();
  const GoalFacts facts = Facts();
  bool changed = false;
  for (const MilestoneDefinition& m : Milestones) {
    // Once in reached, a milestone stays claimable even when its fact falls again, as the number
    // of owned objects does after a merge. Skipping known ids also limits the OnChanged call below
    // to real news.
    if (state_.claimed.count(m.id) || state_.reached.count(m.id) || !IsReached(m, facts)) continue;
    // Bounds the set that goes into the file. IsClaimable still tests the facts directly, so a
    // milestone without room here can be claimed while its condition holds.
    if (state_.reached.size() >= GoalsState::kMaxIds) break;
    state_.reached.insert(m.id);
    changed = true;
  }
  if (!changed) return;
  dirty_ = true;
  OnChanged.Invoke();
}

// A new mark of the daily reward or the golden printer in the preference store is a claim or
// a prize opened since the last look, at this launch or before a kill.
void GoalsManager::SeeRewardMarks() {
  const PreferenceStore* prefs = GetScene().GetServices().prefs;
  if (!prefs) return;
  const std::string claimed = prefs->GetString(DailyReward::kPlayDateOldKey);
  // A mark equal to the stored one has been counted already. The size limit keeps an overlong
  // preference text out of the goals file.
  if (!claimed.empty() && claimed != state_.lastDailyClaim && claimed.size() <= GoalsState::kMaxMarkBytes) {
    // Either parse may fail, for instance when no claim was recorded before; nextDay is then false
    // and the run starts at 1.
    const auto before = DateTimeText::Parse(state_.lastDailyClaim);
    const auto now = DateTimeText::Parse(claimed);
    // The next day's claim continues the run, as the daily cycle itself counts days.
    const bool nextDay = before && now && std::floor((*now - *before).TotalSeconds() / 86400.0) == 1.0;
    // Marks 30 hours apart are 1.25 days, floored to 1, and extend the run; 50 hours floor to 2
    // and start it again.
    state_.streak = nextDay ? state_.streak + 1 : 1;
    // The cycle's own position is a run of days as well, also one from before these counts.
    state_.streak = std::max<int64_t>(state_.streak, prefs->GetInt(DailyReward::kPlayGameCountKey));
    // The best run does not shrink when the present one breaks, so the milestone's progress holds.
    state_.bestStreak = std::max(state_.bestStreak, state_.streak);
    state_.dailyClaims += 1;
    state_.lastDailyClaim = claimed;
    dirty_ = true;
  }
  const std::string opened = prefs->GetString(GoldenPrinterManager::kOpenedKey);
  // The golden printer's mark works like the daily one: a text that differs from the stored one is
  // one more prize.
  if (!opened.empty() && opened != state_.lastGoldenOpened && opened.size() <= GoalsState::kMaxMarkBytes) {
    state_.goldenPrizes += 1;
    state_.lastGoldenOpened = opened;
    dirty_ = true;
  }
}

// A day of the calendar with the game in front counts once, by the game's own clock. Only a
// day after the last one counted is new: a clock moved back and forward again counts no day
// twice. A last day beyond the timed rewards' bound ahead (a clock once far ahead) gives way to
// today, as their marks do, so it holds the count back for no more than a day.
void GoalsManager::SeeToday() {
  const DateTime now = TimeManager::Now(GetScene());
  // The first ten characters are the date, year first and padded with zeros, so comparing the
  // texts below compares the days: "2024-09-30" sorts before "2024-10-01".
  const std::string today = FormatIsoDateTime(now).substr(0, 10);
  if (today <= state_.lastPlayedDay) {
    const std::optional<DateTime> last = ParseIsoDateTime(state_.lastPlayedDay + "T00:00:00");
    // If the stored day cannot be parsed, the code falls through as well: today is counted and
    // replaces it.
    if (last && !TimeManager::BeyondBelief(*last, now)) return;
  }
  state_.daysPlayed = std::min<int64_t>(state_.daysPlayed + 1, int64_t{1} << 53);
  state_.lastPlayedDay = today;
  dirty_ = true;
}

bool GoalsManager::IsClaimed(const MilestoneDefinition& m) const { return state_.claimed.count(m.id) > 0; }

bool GoalsManager::IsClaimable(const MilestoneDefinition& m) const {
  // Tests the facts too, so a milestone reached since the last Observe can be claimed without
  // waiting for the next one.
  return !IsClaimed(m) && (state_.reached.count(m.id) > 0 || IsReached(m, Facts()));
}

int GoalsManager::ClaimableCount() const {
  // Gathered once for the whole loop; calling IsClaimable for each milestone would build the facts
  // anew every time.
  const GoalFacts facts = Facts();
  int count = 0;
  for (const MilestoneDefinition& m : Milestones)
    if (!IsClaimed(m) && (state_.reached.count(m.id) || IsReached(m, facts))) ++count;
  return count;
}

std::string GoalsManager::TaskOf(const MilestoneDefinition& m) const {
  std::vector<std::string> names;
  // The order must stay that of AvailableObjects, because MilestoneTask finds a merge level's
  // object by its position.
  if (const GameManager* game = GameManager::Instance)
    for (const PrinterObject& object : game->AvailableObjects) names.push_back(object.ObjectName);
  return MilestoneTask(m, names);
}

// The pointer leads into Milestones and is valid as long as that list is not changed. With a
// duplicate id the first entry wins.
const MilestoneDefinition* GoalsManager::FindMilestone(const std::string& id) const {
  for (const MilestoneDefinition& m : Milestones)
    if (m.id == id) return &m;
  return nullptr;
}

std::vector<const MilestoneDefinition*> GoalsManager::Listed() const {
  const GoalFacts facts = Facts();
  // Three passes' worth of order in one loop: claimable first, then under way, then claimed, each
  // group in the order of Milestones. A claimed one is tested first, so it cannot appear twice.
  std::vector<const MilestoneDefinition*> claimable, underWay, claimed;
  for (const MilestoneDefinition& m : Milestones) {
    if (IsClaimed(m))
      claimed.push_back(&m);
    else if (state_.reached.count(m.id) || IsReached(m, facts))
      claimable.push_back(&m);
    else
      underWay.push_back(&m);
  }
  claimable.insert(claimable.end(), underWay.begin(), underWay.end());
  claimable.insert(claimable.end(), claimed.begin(), claimed.end());
  return claimable;
}

std::string GoalsManager::Refusal() const {
  if (readOnly_) return kUnreadableMessage;
  // Gems paid into a game that is not saved, or an item marked over marks that were not read,
  // would be lost or paid again: as the rewards, nothing this run.
  if (const char* why = TimeManager::RewardsHeldBack(GetScene()))
    return std::string("Not this time: ") + why + ". Restart the game.";
  // An empty text means that claims and purchases may go ahead.
  return {};
}

bool GoalsManager::Claim(const std::string& id, std::string& message) {
  // The refusal goes straight into the message shown to the player, and an empty one lets the
  // claim continue.
  if (message = Refusal(); !message.empty()) return false;
  const MilestoneDefinition* m = FindMilestone(id);
  if (!m || !IsClaimable(*m)) {
    message = m && IsClaimed(*m) ? "Already claimed" : "Not reached yet";
    return false;
  }
  // Edited as a copy: if Commit fails, state_ still says unclaimed and the player can try again.
  GoalsState next = state_;
  next.claimed.insert(m->id);
  // The claim now stands for the milestone, so its id leaves reached and frees a place under
  // kMaxIds.
  next.reached.erase(m->id);
  GameValues values;
  const int gems = m->gems;
  if (!Commit(
          next, [gems](GameValues& v) { v.currentGems = SaturatingGemSum(v.currentGems, gems); }, {}, values,
          message))
    return false;
  // The record holds the gems already: the economy only catches up, without saving again.
  if (EconomyManager* economy = EconomyManager::Instance)
    economy->AddGems(values.currentGems - economy->currentGems, true);
  if (AudioManager::Instance) AudioManager::Instance->PlayOnReceiveMoneyEffect();
  message = "+" + std::to_string(gems) + " gems";
  OnChanged.Invoke();
  return true;
}

// [SECTION] The shop

const ShopItemDefinition* GoalsManager::FindItem(const std::string& id) const {
  for (const ShopItemDefinition& item : ShopItems)
    if (item.id == id) return &item;
  return nullptr;
}

bool GoalsManager::CanAfford(const ShopItemDefinition& item) const {
  // Without an economy nothing can be afforded.
  return EconomyManager::Instance && EconomyManager::Instance->HasGems(item.gems);
}

double GoalsManager::WarpMoney(const ShopItemDefinition& item) const {
  const GameManager* game = GameManager::Instance;
  // Shared by the offer and the purchase, so both use the same formula. Without a running game the
  // warp is worth 0, which makes the offer unavailable.
  return game ? income::IncomeOfSeconds(*game, item.hours * 3600.0) : 0.0;
}

GoalsManager::Offer GoalsManager::OfferOf(const ShopItemDefinition& item) const {
  // The reason is filled in even for an available offer; it applies only when available is false,
  // which is how Buy reads it.
  Offer offer;
  switch (item.kind) {
    case ShopItemKind::TimeWarp: {
      const double money = WarpMoney(item);
      offer.available = money > 0;
      offer.gives = "+$" + NumberSystem::OutputTwoNumbers(money) + " now";
      offer.reason = "Nothing is printing yet";
      break;
    }
    case ShopItemKind::MergeObject: {
      const GameManager* game = GameManager::Instance;
      // Item levels count from 1, catalogue positions from 0: level 3 is the object at index 2.
      const PrinterObject* object = game ? game->GetObjectByIndex(item.level - 1) : nullptr;
      const ObjectMergerManager* merger = ObjectMergerManager::Instance;
      // The board's limit is tested before the purchase because the edit in Buy appends to the
      // saved list without a check of its own.
      offer.available = object && merger && merger->currentObjects.size() < GameValues::kMaxMergeObjects;
      offer.gives = object ? "A " + object->ObjectName + " for the merge board" : "";
      offer.reason = "The merge board is full";
      break;
    }
    case ShopItemKind::GoldenPrinterNow: {
      const GoldenPrinterManager* golden = GoldenPrinterManager::Instance;
      // There has to be a running wait for the item to end. Once the prize is opened there is
      // none, hence the separate reason below.
      offer.available = golden && golden->IsCountingDown();
      offer.gives = "Its prize ready at once";
      offer.reason = golden && golden->IsPrizeOpened() ? "Restart the golden printer first"
                                                       : "Only while its timer runs";
      break;
    }
    case ShopItemKind::Turbo: {
      // Buying again while a turbo runs is allowed; Buy adds the time.
      offer.available = true;
      const bool running = state_.turboSeconds > 0;
      offer.gives = fmt::format("Printers ×{:g} for {:g} min of play", item.factor, item.minutes);
      // Minutes are rounded up, so 61 seconds read "2 min left" and the last seconds do not read
      // as 0.
      if (running) offer.gives += fmt::format(" ({:.0f} min left)", std::ceil(state_.turboSeconds / 60.0));
      break;
    }
  }
  return offer;
}

bool GoalsManager::Buy(const std::string& id, std::string& message) {
  // The tests run from the general to the particular, and up to Commit each one can end the
  // purchase with nothing changed.
  if (message = Refusal(); !message.empty()) return false;
  const ShopItemDefinition* item = FindItem(id);
  if (!item) {
    message = "Not for sale";
    return false;
  }
  const Offer offer = OfferOf(*item);
  if (!offer.available) {
    message = offer.reason;
    return false;
  }
  if (!CanAfford(*item)) {
    message = "Not enough gems";
    return false;
  }
  GoalsState next = state_;
  // The first purchase of an item creates its entry at 0 before adding 1.
  next.bought[item->id] += 1;
  next.shopPurchases += 1;
  if (item->kind == ShopItemKind::Turbo) {
    // Time adds up to a ceiling: 120 seconds left plus an item of 10 minutes give 720, if the
    // maximum allows it. The new factor replaces the old one for the remaining time as well.
    next.turboSeconds = std::min(next.turboSeconds + item->minutes * 60.0, GoalsState::kMaxTurboSeconds);
    next.turboFactor = item->factor;
  }
  // Worked out once, before anything changes, so that the record, the statistics and the message
  // name the same amount.
  const double warp = item->kind == ShopItemKind::TimeWarp ? WarpMoney(*item) : 0.0;
  const int price = item->gems;
  const ShopItemKind kind = item->kind;
  const int level = item->level;
  // Capturing by reference works because Commit calls this before it returns and does not keep it.
  const auto edit = [&](GameValues& v) {
    v.currentGems = SaturatingGemSum(v.currentGems, -static_cast<int64_t>(price));
    // A sum that would overflow to infinity is not added, and the coins stay as they were.
    if (kind == ShopItemKind::TimeWarp && std::isfinite(v.currentCoins + warp)) v.currentCoins += warp;
    if (kind == ShopItemKind::MergeObject) v.currentMergeObjects.push_back(level);
  };
  // Stays empty for the other kinds, and Commit then leaves the preferences file out of the
  // change.
  PrefEntries prefs;
  if (kind == ShopItemKind::GoldenPrinterNow && GoldenPrinterManager::Instance)
    prefs = GoldenPrinterManager::Instance->ReadyNowEntries();
  GameValues values;
  if (!Commit(next, edit, prefs, values, message)) return false;

  // Made: the managers catch up with the files, without writing them again.
  if (EconomyManager* economy = EconomyManager::Instance) {
    // Takes the difference to the committed record, not the price, so the economy ends at exactly
    // the value on disk.
    economy->RemoveGems(economy->currentGems - values.currentGems);
    if (warp > 0) {
      economy->AddMoney(values.currentCoins - economy->currentMoney, true);
      if (StatisticsManager::Instance) StatisticsManager::Instance->RecordEarned(warp);
    }
  }
  if (kind == ShopItemKind::MergeObject && ObjectMergerManager::Instance)
    ObjectMergerManager::Instance->AddObject(level, true);
  // Comes after Commit, which has already put the new entries into the preference store.
  if (kind == ShopItemKind::GoldenPrinterNow && GoldenPrinterManager::Instance)
    GoldenPrinterManager::Instance->AdoptTimer();
  // Needs the state_ that Commit has just replaced; earlier it would pass on the old time and
  // factor.
  if (kind == ShopItemKind::Turbo) HoldTurbo();
  if (AudioManager::Instance) AudioManager::Instance->PlayOnUpgradeEffect();
  message = kind == ShopItemKind::TimeWarp ? "+$" + NumberSystem::OutputTwoNumbers(warp) : "Bought";
  // The purchase itself is counted in shopPurchases and may complete a milestone, which should
  // show at once.
  Observe();
  OnChanged.Invoke();
  return true;
}

// Makes the booster match state_: the turbo's factor while time is left, 0 otherwise. It must be
// called after each change that starts or ends the turbo.
void GoalsManager::HoldTurbo() {
  if (SpeedBoosterButtonManager* booster = SpeedBoosterButtonManager::Instance)
    booster->heldFactor = state_.turboSeconds > 0 ? state_.turboFactor : 0.0f;
}

// [SECTION] One change of several files

bool GoalsManager::Commit(const GoalsState& next, const std::function<void(GameValues&)>& edit,
                          const PrefEntries& prefEntries, GameValues& values, std::string& message) {
  Scene& scene = GetScene();
  IFileSystem* fs = scene.GetServices().fileSystem;
  SaveController* save = SaveController::Instance;
  PreferenceStore* prefs = scene.GetServices().prefs;
  // Asked again here although Claim and Buy have asked, so that no caller can write past a
  // refusal.
  if (const std::string refusal = Refusal(); !refusal.empty()) {
    message = refusal;
    return false;
  }
  // A preference store is required only when there are entries for it.
  if (!fs || !save || (!prefEntries.empty() && !prefs)) {
    message = kNotRecordedMessage;
    return false;
  }
  // The edit works on the caller's values, which afterwards hold what was recorded; Claim and Buy
  // bring the economy in line with them. If Commit fails they must not be used.
  values = save->CurrentValues();
  edit(values);
  std::string error;
  const std::optional<std::string> record = save->EncodeRecord(values, error);
  // All replacements are encoded in memory before any file is touched, so an encoding failure
  // leaves the disk as it was.
  std::vector<FileReplacement> change{{SaveController::kFileName, record}, {kFileName, next.ToJson().dump()}};
  if (!prefEntries.empty()) change.push_back({FileNameOf(prefs->Path()), prefs->EncodedWith(prefEntries)});
  // The last element is the preferences when they take part. Otherwise it is the goals text, which
  // is present in any case, so this tests just the two encodings that can fail.
  if (!record || !change.back().bytes) {
    DebugLog::Log("Goals: not recorded: " + (record ? std::string("the preferences are held back") : error));
    message = kNotRecordedMessage;
    return false;
  }
  const CommitOutcome outcome = CommitFiles(*fs, scene.GetServices().dataFolder, change);
  if (!outcome.committed) {
    DebugLog::Log("Goals: not recorded: " + outcome.message);
    message = kNotRecordedMessage;
    return false;
  }
  // From here the change is made, whatever the disk does next; the next launch finishes it if
  // this run could not.
  if (!outcome.finished) DebugLog::Log("Goals: recorded, finished at the next launch: " + outcome.message);
  // Memory follows the disk from here on: the save controller, the preferences and state_ take the
  // committed values together, so a later ordinary save does not bring the old ones back.
  save->gameValues = values;
  if (!prefEntries.empty()) prefs->Adopt(prefEntries);
  state_ = next;
  // The file now holds all of next, which began as a copy of state_, so counts that were waiting
  // for a Flush are written too.
  dirty_ = false;
  return true;
}

}  // namespace sh

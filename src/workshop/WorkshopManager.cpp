#include "workshop/WorkshopManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/IncomeModel.h"
#include "merge/ObjectMergerManager.h"
#include "persistence/SaveController.h"
#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"
#include "platform/storage/FileGroup.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/StateFile.h"
#include "rewards/GoldenPrinterManager.h"
#include "rewards/OfflineEarningsUI.h"
#include "rewards/TimeManager.h"
#include "shell/NoticeUI.h"
#include "shell/StatisticsManager.h"
#include "workshop/WorkshopState.h"

namespace sh {

WorkshopManager* WorkshopManager::Instance = nullptr;

namespace {

using namespace workshop::perk_ids;

// What a rebuild whose files refused the change has to say in the game that opens again on
// the old ones.
std::string& RebuildNotice() {
  static std::string notice;
  return notice;
}

int OpenMergeLevel() { return ObjectMergerManager::Instance ? ObjectMergerManager::Instance->currentLevel : 1; }

}  // namespace

void WorkshopManager::Awake() {
  Instance = this;
  Scene& scene = GetScene();
  path_ = scene.GetServices().dataFolder + "/" + workshop::kStateFileName;
  game_ = scene.FindObjectOfType<GameManager>();
  Load();
  ApplyToGame();
}

void WorkshopManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void WorkshopManager::Load() {
  IFileSystem* fs = GetScene().GetServices().fileSystem;
  if (!fs) return;
  const StateFileRead read = ReadStateFile(*fs, path_, workshop::kMaxStateFileBytes);
  if (read.outcome == StateFileRead::Outcome::Missing) return;
  if (read.outcome == StateFileRead::Outcome::Unreadable) {
    // The file may be whole and only unreadable now: a first workshop's state written over it
    // would take the player's blueprints, so this launch plays without them and writes none.
    readOnly_ = true;
    DebugLog::Log("Workshop: " + path_ + " could not be read now (" + read.message +
                  "); it is left as it is and nothing is written to it");
    NoticeUI::Tell(kUnreadableNotice, true);
    return;
  }
  const int maxMergeLevel = game_ ? static_cast<int>(game_->AvailableObjects.size()) : 1;
  int damaged = 0;
  state_ = workshop::FromJson(read.root, &rules, maxMergeLevel, damaged);
  if (damaged == 0) return;
  KeepDamagedStateAside(*fs, path_, damaged, "Workshop");
}

// A player who never rebuilt has no blueprints and no perks: every value below is the game's
// own then, and nothing of the game changes.
void WorkshopManager::ApplyToGame() {
  if (game_) {
    game_->IncomeBonus = workshop::IncomeBonus(rules, state_.blueprints);
    game_->PriceScale = workshop::PriceScale(rules, state_.blueprints);
  }
  Scene& scene = GetScene();
  if (auto* golden = scene.FindObjectOfType<GoldenPrinterManager>()) {
    golden->PrizeHours = workshop::GoldenPrinterHours(rules, PerkLevel(kGoldenHours),
                                                      GoldenPrinterManager::kLongestTimerHours);
    golden->PrizeObjects = workshop::GoldenPrizeObjects(rules, PerkLevel(kGoldenTwins), 1);
  }
  if (auto* offline = scene.FindObjectOfType<OfflineEarningsUI>()) {
    if (PerkLevel(kNightShift) <= 0) {
      offline->PayFor = nullptr;
    } else {
      offline->PayFor = [this](TimeSpan away, double standard) {
        const int level = PerkLevel(kNightShift);
        const size_t index =
            static_cast<size_t>(std::min<int>(level, static_cast<int>(rules.nightShift.size())) - 1);
        const double hours = std::max(rules.nightShift[index].hours, OfflineEarningsUI::kMaximumPaidHours);
        const double income = game_ ? income::IncomePerSecond(*game_, income::IncomeLevelsOf(*game_)) : 0.0;
        const double shift = workshop::NightShiftPay(rules, level, away.TotalSeconds(), income);
        return OfflineEarningsUI::AwayPay{std::max(standard, shift), hours};
      };
    }
  }
}

void WorkshopManager::Start() {
  if (std::string& notice = RebuildNotice(); !notice.empty()) {
    message = notice;
    NoticeUI::Tell(notice);
    notice.clear();
  }
  if (!state_.welcomePending) return;
  // Shown once: the file forgets it first, so a game closed during the moment does not show it
  // again and again.
  workshop::State shown = state_;
  shown.welcomePending = false;
  std::string error;
  if (!readOnly_ && Write(shown, error)) state_ = shown;
  if (ShowOpening) ShowOpening();
  // Told at the first frame tick, once every component has started and could listen.
  announceOpening_ = true;
}

void WorkshopManager::Update() {
  if (announceOpening_) {
    announceOpening_ = false;
    OnWorkshopOpened.Invoke();
  }
  sinceRefresh_ += GetScene().DeltaTime();
  if (sinceRefresh_ < kRefreshSeconds) return;
  sinceRefresh_ = 0;
  OnChanged.Invoke();
}

double WorkshopManager::Worth() const {
  const double money = EconomyManager::Instance ? EconomyManager::Instance->currentMoney : 0.0;
  return game_ ? workshop::Worth(*game_, money, rules, state_) : 0.0;
}

int WorkshopManager::BlueprintsNow() const {
  if (!game_) return 0;
  return workshop::BlueprintsFor(rules, state_, Worth(), workshop::OpeningObjectValue(*game_, state_));
}

double WorkshopManager::WorthForNext() const {
  if (!game_) return 0.0;
  const int reached = state_.blueprints + BlueprintsNow();
  return workshop::WorthForNext(rules, reached, workshop::OpeningObjectValue(*game_, state_));
}

bool WorkshopManager::CanRebuild(std::string* why) const {
  const auto refuse = [why](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  if (readOnly_) return refuse(kUnreadableNotice);
  if (SaveController::Instance && SaveController::Instance->savingHeldBack)
    return refuse("Your saved game could not be read just now, so this workshop cannot be closed.");
  if (!GetScene().GetServices().reopen)
    return refuse("A new workshop cannot be opened while the game runs here.");
  if (state_.blueprints >= workshop::MostBlueprints(rules))
    return refuse("This is the biggest workshop there is.");
  if (BlueprintsNow() < 1) return refuse("The next blueprint needs a workshop worth more.");
  return true;
}

bool WorkshopManager::Rebuild() {
  std::string why;
  if (!CanRebuild(&why) || !game_ || !SaveController::Instance) {
    Tell(why.empty() ? std::string("The workshop cannot be closed now.") : why);
    return false;
  }
  const int gained = BlueprintsNow();
  workshop::State next = state_;
  next.workshop = std::min(next.workshop + 1, workshop::kMostWorkshops);
  next.blueprints += gained;
  next.lastGain = gained;
  next.openedWithHeadStart = PerkLevel(kHeadStart);
  next.openedAtMergeLevel = OpenMergeLevel();
  next.welcomePending = true;

  // The new workshop's record: a new game's money, levels and player level; the gems, the
  // merge board and the merge level kept, and the two values the record carries unread.
  SaveController& saves = *SaveController::Instance;
  GameValues values = saves.CurrentValues();
  values.upgradesLevels = workshop::NewWorkshopLevels(*game_, rules, next.openedWithHeadStart);
  values.currentLevel = 1;
  values.currentCoins = 0;
  std::string error;
  const auto record = saves.EncodeRecord(values, error);
  if (!record) {
    Tell("The workshop cannot be closed now: " + error);
    return false;
  }
  const std::string state = workshop::ToJson(next).dump();

  // The old workshop closes as at a quit: its statistics written, its time of leaving stored,
  // so the new one pays no time away for the moment it took.
  Scene& scene = GetScene();
  if (StatisticsManager::Instance) StatisticsManager::Instance->Flush();
  TimeManager::Store(scene, OfflineEarningsUI::kLastTimeOnlineKey, TimeManager::NowAsStored(scene));
  const Services& services = scene.GetServices();
  IFileSystem* fs = services.fileSystem;
  const std::string folder = services.dataFolder;
  DebugLog::Log("Workshop: closing workshop " + std::to_string(state_.workshop) + " for " +
                std::to_string(gained) + " blueprint(s)");
  // The files change once this game has stopped writing them; the game then opens from them.
  services.reopen([fs, folder, record = *record, state] {
    const CommitOutcome outcome =
        CommitFiles(*fs, folder, {{SaveController::kFileName, record}, {workshop::kStateFileName, state}});
    if (!outcome.committed) {
      RebuildNotice() =
          "The workshop could not be rebuilt: " + outcome.message + "\nNothing was changed.";
      DebugLog::Log("Workshop: the rebuild was refused: " + outcome.message);
    } else if (!outcome.finished) {
      DebugLog::Log("Workshop: the rebuild is made but not all written yet: " + outcome.message);
    }
  });
  return true;
}

int WorkshopManager::NextPerkCost(std::string_view id) const {
  const workshop::Perk* perk = rules.FindPerk(id);
  const int level = PerkLevel(id);
  if (!perk || level >= perk->MaxLevel()) return 0;
  return perk->costs[static_cast<size_t>(level)];
}

bool WorkshopManager::BuyPerk(std::string_view id) {
  const workshop::Perk* perk = rules.FindPerk(id);
  if (!perk) return false;
  if (readOnly_) {
    Tell(kUnreadableNotice);
    return false;
  }
  const int cost = NextPerkCost(id);
  if (cost <= 0) {
    Tell(perk->name + " is at its highest level.");
    return false;
  }
  if (Unspent() < cost) {
    Tell(perk->name + " needs " + std::to_string(cost) + " blueprint" + (cost == 1 ? "" : "s") +
         "; you have " + std::to_string(Unspent()) + " to spend.");
    return false;
  }
  workshop::State next = state_;
  ++next.perks[std::string(id)];
  std::string error;
  if (!Write(next, error)) {
    Tell("The perk could not be recorded, so it was not bought.");
    DebugLog::Log("Workshop: " + error);
    return false;
  }
  state_ = next;
  ApplyToGame();
  Tell(perk->name + " " + std::to_string(PerkLevel(id)) + " bought.");
  return true;
}

bool WorkshopManager::Write(const workshop::State& state, std::string& error) {
  IFileSystem* fs = GetScene().GetServices().fileSystem;
  if (!fs) return false;
  const std::string bytes = workshop::ToJson(state).dump();
  const FsResult written = AtomicWriteFile(*fs, path_, bytes);
  if (written) return true;
  // Only the folder's sync failed when the new content is in place: that counts as written.
  if (fs->Read(path_, workshop::kMaxStateFileBytes).content == bytes) return true;
  error = written.message;
  return false;
}

void WorkshopManager::Tell(const std::string& text) {
  message = text;
  OnChanged.Invoke();
}

}  // namespace sh

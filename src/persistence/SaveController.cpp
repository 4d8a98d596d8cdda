#include "persistence/SaveController.h"

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "merge/ObjectMergerManager.h"
#include "merge/ObjectMergerManagerUI.h"
#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"
#include "platform/services/NotificationService.h"
#include "platform/storage/DeferredSync.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PreferenceStore.h"
#include "shell/NoticeUI.h"

#include <cerrno>
#include <cstring>

namespace sh {

SaveController* SaveController::Instance = nullptr;
std::string SaveController::logText;

void SaveController::Awake() {
  Instance = this;
  logText.clear();
  fullPath = GetScene().GetServices().dataFolder + "/" + kFileName;
}

void SaveController::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void SaveController::AppendLog(std::string_view note) {
  logText += note;
  if (logText.size() <= kMaxLogBytes) return;
  const size_t cut = logText.find('\n', logText.size() / 2);
  logText.erase(0, cut == std::string::npos ? logText.size() / 2 : cut);
}

void SaveController::ClearLog() { logText.clear(); }

void SaveController::LoadGameValues() {
  AppendLog("\nLoad Started (File): " + fullPath);
  keptAside_ = false;
  SaveFacility* facility = GetScene().GetServices().saveFacility;
  if (!facility) return DataWasLoaded(std::nullopt, SaveResult::Error, "No save facility");
  // The newest notice is the one shown: the most telling goes last.
  const Services& services = GetScene().GetServices();
  if (services.notifications && services.notifications->Unreadable()) NoticeUI::Tell(kRemindersUnreadableNotice, true);
  if (services.prefs && services.prefs->Unreadable()) NoticeUI::Tell(kPreferencesUnreadableNotice, true);
  facility->Load(
      fullPath,
      [this, facility](std::optional<nlohmann::ordered_json> json, SaveResult result, const std::string& message) {
        // Held back before the record is applied: a new game's first golden wait is a reward too.
        if (facility->LastLoadUnreadable()) HoldBackSaving();
        DataWasLoaded(ReadRecord(json), result, message);
      },
      encrypt);
}

// The file may hold the player's whole progress and merely failed to read this time: this
// session plays on from a new game, but nothing it does is written over that file. The next
// launch reads it again.
void SaveController::HoldBackSaving() {
  savingHeldBack = true;
  AppendLog("\nSaving held back: the save file could not be read");
  NoticeUI::Tell(kUnreadableNotice, true);
}

// A record whose fields are partly damaged still counts; the file is copied aside first,
// because the next save replaces the damaged fields with new-game values.
std::optional<GameValues> SaveController::ReadRecord(const std::optional<nlohmann::ordered_json>& json) {
  if (!json) return std::nullopt;
  std::vector<std::string> problems;
  GameValues values = GameValues::FromJson(*json, problems);
  if (problems.empty()) return values;
  for (const std::string& problem : problems) DebugLog::Log("Saved record: " + problem);
  KeepDamagedFileAside();
  return values;
}

void SaveController::KeepDamagedFileAside() {
  if (keptAside_) return;
  keptAside_ = true;
  IFileSystem* fs = GetScene().GetServices().fileSystem;
  const SaveFacility* facility = GetScene().GetServices().saveFacility;
  if (!fs || (facility && facility->LastLoadKeptAside())) return;
  // The file the record was read from: the save file, or its newer copy not yet durable.
  const std::string source = facility && !facility->LastLoadSource().empty() ? facility->LastLoadSource() : fullPath;
  const std::string aside = KeepAside(*fs, source);
  DebugLog::Log(aside.empty() ? "The damaged save file could not be copied aside"
                              : "Kept the damaged save file at " + aside);
}

void SaveController::DataWasLoaded(std::optional<GameValues> data, SaveResult result,
                                   const std::string& message) {
  AppendLog("\nData Was Loaded");
  AppendLog(std::string("\nresult: ") + SaveResultName(result) + ", message: " + message);
  if (result == SaveResult::Success && data) {
    gameValues = std::move(*data);
  } else {
    AppendLog("\nNo Data File Found -> Creating new data...");
    gameValues = GameValues();
  }
  ApplyRecord();
}

// Objects of a level the catalogue does not have cannot be shown or merged.
std::vector<int> SaveController::UsableMergeObjects() const {
  const GameManager* game = GameManager::Instance;
  const int maxLevel = game ? static_cast<int>(game->AvailableObjects.size()) : 0;
  std::vector<int> usable;
  for (const int level : gameValues.currentMergeObjects) {
    if (level <= maxLevel)
      usable.push_back(level);
    else
      DebugLog::Log("Saved record: dropped a merge object of level " + std::to_string(level));
  }
  return usable;
}

void SaveController::ApplyRecord() {
  if (ObjectMergerManager* merger = ObjectMergerManager::Instance) {
    if (ObjectMergerManagerUI* board = ObjectMergerManagerUI::Instance) {
      board->GenerateObjects(UsableMergeObjects());
    } else {
      merger->GetAllObjectsFromGameManager();
      for (const int level : UsableMergeObjects()) merger->AddObject(level, true);
    }
    merger->SetCurrentLevel(gameValues.currentMergeLevel);
  }
  if (LevelManager::Instance) LevelManager::Instance->SetCurrentLevel(gameValues.currentLevel);
  GameManager* game = GameManager::Instance;
  // A level line the game cannot use ("Profit: 8", a name it does not know, a level beyond
  // ten times the maximum) is skipped, so that upgrade stays at its starting level and the
  // next save writes that: like any other damaged field, the file is kept aside first. A
  // level above the maximum but within ten times it is kept.
  if (game && game->SetUpgradesLevelsForSave(gameValues.upgradesLevels) > 0) KeepDamagedFileAside();
  if (EconomyManager* economy = EconomyManager::Instance) {
    economy->AddMoney(gameValues.currentCoins, true);
    economy->AddGems(gameValues.currentGems, true);
  }
  if (!game) return;
  for (int spawned = 0; spawned < kMaxSpawnedPrinters; ++spawned) {
    const SaveablePrinterUpgrade* printers = game->GetPrinterUpgradeByName(upgrade_names::kNumberOfPrinters);
    if (!printers || spawned >= printers->CurrentLevel) break;
    game->SpawnPrinter();
  }
}

void SaveController::SaveGameValues() {
  ++saveCount;
  AppendLog("\nSave Started");
  if (savingHeldBack) return DataWasSaved(SaveResult::Error, "held back: the save file could not be read");
  gameValues = CurrentValues();
  SaveFacility* facility = GetScene().GetServices().saveFacility;
  if (!facility) return DataWasSaved(SaveResult::Error, "No save facility");
  facility->Save(
      gameValues.ToJson(), fullPath,
      [this](SaveResult result, const std::string& message) { DataWasSaved(result, message); }, encrypt);
}

GameValues SaveController::CurrentValues() const {
  GameValues values = gameValues;
  if (LevelManager::Instance) values.currentLevel = LevelManager::Instance->CurrentLevel;
  if (GameManager::Instance) values.upgradesLevels = GameManager::Instance->GetUpgradesLevelsForSave();
  if (EconomyManager::Instance) {
    values.currentCoins = EconomyManager::Instance->currentMoney;
    values.currentGems = EconomyManager::Instance->currentGems;
  }
  if (ObjectMergerManager::Instance) {
    values.currentMergeLevel = ObjectMergerManager::Instance->currentLevel;
    values.currentMergeObjects = ObjectMergerManager::Instance->currentObjects;
  }
  return values;
}

std::optional<std::string> SaveController::EncodeRecord(const GameValues& values, std::string& error) const {
  if (savingHeldBack) {
    error = "held back: the save file could not be read";
    return std::nullopt;
  }
  return SaveFacility::Encode(values.ToJson(), encrypt, error);
}

void SaveController::DataWasSaved(SaveResult result, const std::string& message) {
  AppendLog("\nData Was Saved");
  AppendLog(std::string("\nresult: ") + SaveResultName(result) + ", message: " + message);
  lastTry_ = RealSeconds();
  if (result != SaveResult::Error) {
    saveFailureLogged_ = false;
    saveFailing_ = false;
    return;
  }
  AppendLog("\nError saving data");
  if (savingHeldBack) return;
  // A full or read-only disk fails every sale's save; one line tells the developer, one
  // notice the player, and the next success arms both again. The progress stays in the
  // running game and the save is tried again until it gets through.
  if (!saveFailureLogged_) DebugLog::Log("The game could not be saved: " + message);
  saveFailureLogged_ = true;
  saveFailing_ = true;
  const SaveFacility* facility = GetScene().GetServices().saveFacility;
  TellSavingFails(facility ? facility->LastSaveErrno() : 0);
}

double SaveController::RealSeconds() const {
  const DeferredSync* sync = GetScene().GetServices().deferredSync;
  return sync ? sync->Now() : GetScene().Time();
}

void SaveController::TellSavingFails(int error) {
  if (failureTold_) return;
  failureTold_ = true;
  std::string why;
  switch (error) {
    case ENOSPC:
    case EDQUOT: why = "the disk is full."; break;
    case EROFS: why = "the disk is read-only."; break;
    case EACCES:
    case EPERM: why = "the game may not write to its folder."; break;
    case ENOENT: why = "its folder is gone."; break;
    default: why = error != 0 ? std::string(std::strerror(error)) + "." : "the device refused."; break;
  }
  NoticeUI::Tell(std::string(kSaveFailingNotice) + why + "\nIt is kept, and saved as soon as it can be.");
}

void SaveController::RetryFailedSave() {
  if (!saveFailing_ || savingHeldBack) return;
  AppendLog("\nRetry");
  SaveGameValues();
}

void SaveController::Update() {
  if (saveFailing_ && RealSeconds() - lastTry_ >= kRetrySeconds) RetryFailedSave();
  // A save is in place at once and durable within a second; a failure to make it durable
  // (the disk filled up in between) is news like a failed save. The storage tries again.
  const DeferredSync* sync = GetScene().GetServices().deferredSync;
  const FsResult flushed = sync ? sync->LastFlush(fullPath) : FsResult::Ok();
  if (!flushed && !savingHeldBack) TellSavingFails(flushed.error);
  // All well again: the next trouble is news.
  if (flushed && !saveFailing_) failureTold_ = false;
}

void SaveController::OnApplicationPause(bool paused) {
  if (paused) RetryFailedSave();
}

void SaveController::OnApplicationQuit() { RetryFailedSave(); }

void SaveController::Clear() {
  AppendLog("\nClear");
  if (SaveFacility* facility = GetScene().GetServices().saveFacility) facility->Delete(fullPath);
}

}  // namespace sh

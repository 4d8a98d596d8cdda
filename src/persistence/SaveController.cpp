#include "persistence/SaveController.h"

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "merge/ObjectMergerManager.h"
#include "merge/ObjectMergerManagerUI.h"
#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PreferenceStore.h"
#include "shell/NoticeUI.h"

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
  facility->Load(
      fullPath,
      [this](std::optional<nlohmann::ordered_json> json, SaveResult result, const std::string& message) {
        DataWasLoaded(ReadRecord(json), result, message);
      },
      encrypt);
  if (facility->LastLoadUnreadable()) HoldBackSaving();
  if (const PreferenceStore* prefs = GetScene().GetServices().prefs; prefs && prefs->Unreadable())
    NoticeUI::Tell(kPreferencesUnreadableNotice, true);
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
  if (!fs) return;
  const std::string aside = KeepAside(*fs, fullPath);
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
  // A level line the game cannot use ("Profit: 8", a level past the maximum) loads as the
  // starting level and the next save writes that: like any other damaged field, the file
  // is kept aside first.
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
  if (result != SaveResult::Error) {
    saveFailureLogged_ = false;
    return;
  }
  AppendLog("\nError saving data");
  // A full or read-only disk fails every sale's save; one line tells the developer, and the
  // next success arms it again.
  if (!saveFailureLogged_) DebugLog::Log("The game could not be saved: " + message);
  saveFailureLogged_ = true;
}

void SaveController::Clear() {
  AppendLog("\nClear");
  if (SaveFacility* facility = GetScene().GetServices().saveFacility) facility->Delete(fullPath);
}

}  // namespace sh

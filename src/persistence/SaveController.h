#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/GameValues.h"
#include "platform/engine/Component.h"
#include "platform/storage/SaveFacility.h"

namespace sh {

// The only reader and writer of the saved record: loads it once at start-up and hands each
// value to its owner, and writes the whole record again at every change of progress.
class SaveController : public Component {
 public:
  static SaveController* Instance;

  static constexpr const char* kFileName = "LocalFileName";
  // A saved level of "Number Of Printers" spawns at most this many printers; the level itself
  // is kept (a file with a level above the maximum still gets its sound rest applied).
  static constexpr int kMaxSpawnedPrinters = 50;
  // The save log grows with every sale; past this size its oldest half is dropped.
  static constexpr size_t kMaxLogBytes = 256u << 10;

  GameValues gameValues;
  std::string fullPath;
  const bool encrypt = false;
  // Diagnostic notes of the save cycle; never shown or written. Starts empty with each game.
  static std::string logText;
  // Saves asked for since the game started.
  int saveCount = 0;
  // True when the save file could not be read at the load (an I/O error, not damage): no
  // save of this session writes over it.
  bool savingHeldBack = false;
  static constexpr const char* kUnreadableNotice =
      "Your saved game could not be read just now.\nNothing is saved and no reward paid this time: restart the game.";
  static constexpr const char* kPreferencesUnreadableNotice =
      "Your rewards could not be read just now.\nNone is paid this time: restart the game.";
  static constexpr const char* kRemindersUnreadableNotice =
      "Your reminders could not be read just now.\nNo reward is paid this time: restart the game.";
  // Told once when saving starts failing (again after a save got through): the progress stays
  // in the running game, and a failed save is tried again every few seconds and at the pause
  // and the quit.
  static constexpr const char* kSaveFailingNotice = "Your progress could not be saved: ";
  static constexpr double kRetrySeconds = 2.0;

  void Awake() override;
  void OnDestroy() override;
  // Tries a failed save again, and hears when a save could not be made durable.
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  void LoadGameValues();
  void SaveGameValues();
  // Deletes the file; the record in memory stays and the next save writes it anew.
  void Clear();
  static void ClearLog();

  // The record as the next save would write it, gathered from the managers that own its values.
  GameValues CurrentValues() const;
  // The file's bytes for `values`, for a change that writes the record together with other
  // files (platform/storage/FileGroup.h); nullopt with `error` set while saving is held back or
  // when the record cannot be written.
  std::optional<std::string> EncodeRecord(const GameValues& values, std::string& error) const;

  void DataWasLoaded(std::optional<GameValues> data, SaveResult result, const std::string& message);
  void DataWasSaved(SaveResult result, const std::string& message);

 private:
  static void AppendLog(std::string_view note);
  // Seconds of real time (the device's, not the game's), for the retries.
  double RealSeconds() const;
  void TellSavingFails(int error);
  void RetryFailedSave();
  void ApplyRecord();
  void HoldBackSaving();
  // Once per load at most: the copy is of the file as it was read.
  void KeepDamagedFileAside();
  bool keptAside_ = false;
  std::vector<int> UsableMergeObjects() const;
  std::optional<GameValues> ReadRecord(const std::optional<nlohmann::ordered_json>& json);
  bool saveFailureLogged_ = false;
  // The last save failed (not held back): it is tried again.
  bool saveFailing_ = false;
  double lastTry_ = 0.0;
  bool failureTold_ = false;
};

}  // namespace sh

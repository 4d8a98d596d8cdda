#pragma once
// The real main scene on the headless host, on an in-memory file system that fails chosen
// calls and models power cuts, with a saved game already on it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/EconomyManager.h"
#include "persistence/GameValues.h"
#include "persistence/SaveController.h"
#include "platform/host/headless/HeadlessBackend.h"
#include "platform/storage/DeferredSync.h"
#include "platform/storage/FakeFileSystem.h"
#include "scene/GameSession.h"

namespace sh::test {

inline constexpr const char* kFakeDataDir = "/data";
inline constexpr const char* kFakeSavePath = "/data/LocalFileName";
inline constexpr double kSavedCoins = 1000.0;

inline std::string RecordWithCoins(double coins) {
  GameValues values;
  values.upgradesLevels = {"Printing Speed:3", "Filament Type:1", "Filament Length:4",
                           "Profit:2",         "Number Of Printers:2", "Speed Of Sale:1"};
  values.currentCoins = coins;
  return values.ToJson().dump();
}

// What the next launch reads at `path` of a fake device as it stands (`durable`: as a power
// cut now would leave it), found without a call of the device's own.
inline std::optional<std::string> NewestContent(const FakeFileSystem& fs, const std::string& path,
                                                bool durable = false) {
  FakeFileSystem copy;
  for (const std::string& file : {path, NewerCopyPath(path, 0), NewerCopyPath(path, 1)})
    if (const auto content = durable ? fs.DurableContent(file) : fs.Content(file)) copy.SetFile(file, *content);
  return ReadNewest(copy, path, 64u << 20).content;
}

// The coins of a save file's content, or nullopt when it is missing or not a whole record.
inline std::optional<double> CoinsOf(const std::optional<std::string>& content) {
  if (!content) return std::nullopt;
  const auto json = nlohmann::ordered_json::parse(*content, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  std::vector<std::string> problems;
  const GameValues values = GameValues::FromJson(json, problems);
  if (!problems.empty()) return std::nullopt;
  return values.currentCoins;
}

class FakeDeviceGame {
 public:
  FakeDeviceGame() {
    fs.SetFile(kFakeSavePath, RecordWithCoins(kSavedCoins));
    SessionOptions options;
    options.dataDir = kFakeDataDir;
    options.fileSystem = &fs;
    options.now = DateTime::FromCivil({2026, 12, 23, 12, 0, 0});
    // The saves' fsyncs are spaced by this clock, which only the test moves.
    options.syncClock = [this] { return syncSeconds; };
    std::string error;
    session = GameSession::Create(options, backend, error);
    if (!session) throw std::runtime_error("the game did not start: " + error);
    session->Frame();
  }

  // A real gain of money, which saves the record at once; returns the money after it.
  double EarnAndSave(double amount = 5) {
    EconomyManager::Instance->AddMoney(amount, false);
    return EconomyManager::Instance->currentMoney;
  }
  // What the next launch would read after a kill now, and after a power cut now.
  std::optional<double> SavedCoins() const { return CoinsOf(NewestContent(fs, kFakeSavePath)); }
  std::optional<double> DurableCoins() const { return CoinsOf(NewestContent(fs, kFakeSavePath, true)); }
  // A second of real time passes, and what was saved in it is made durable, as the next frame
  // would (without the frame's own sales).
  void LetASecondPass() {
    syncSeconds += DeferredSync::kInterval;
    Sync().FlushDue();
  }
  DeferredSync& Sync() { return *session->GetScene().GetServices().deferredSync; }
  // Files a reader sees besides the save, the preferences and the notifications list.
  std::vector<std::string> StrayFiles() const {
    std::vector<std::string> stray;
    for (const std::string& path : fs.Files())
      if (path.find(".tmp-") != std::string::npos) stray.push_back(path);
    return stray;
  }
  static bool LogEndsWithSaveError() {
    const std::string& log = SaveController::logText;
    const std::string tail = "\nError saving data";
    return log.size() >= tail.size() && log.compare(log.size() - tail.size(), tail.size(), tail) == 0;
  }

  FakeFileSystem fs;
  double syncSeconds = 0.0;
  HeadlessBackend backend;
  std::unique_ptr<GameSession> session;
};

}  // namespace sh::test

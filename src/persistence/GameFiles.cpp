#include "persistence/GameFiles.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "goals/GoalsManager.h"
#include "goals/GoalsState.h"
#include "persistence/SaveController.h"
#include "platform/storage/JsonLimits.h"
#include "platform/storage/PreferenceStore.h"
#include "shell/StatisticsManager.h"
#include "workshop/WorkshopState.h"

namespace sh {
namespace {

std::string CheckRecord(const std::string& bytes) {
  std::string error;
  return ReadRecordBytes(bytes, error) ? "" : error;
}

// The preference store's own form, within its own limits: a file it reads whole, skipping
// nothing (PreferenceStore::Load keeps a file aside for any entry it skips).
std::string CheckPreferences(const std::string& bytes) {
  if (bytes.size() > PreferenceStore::kMaxFileBytes || !JsonNestingWithin(bytes)) return "too large";
  const nlohmann::json root = nlohmann::json::parse(bytes, nullptr, false);
  if (!root.is_object()) return "not a preference file";
  const auto isInt = [](const nlohmann::json& value) {
    if (value.is_number_unsigned())
      return value.get<unsigned long long>() <= static_cast<unsigned long long>(INT_MAX);
    return value.is_number_integer() && value.get<long long>() >= INT_MIN &&
           value.get<long long>() <= INT_MAX;
  };
  std::set<std::string> keys;  // one key in both parts is skipped by the store
  for (const auto& [section, entries] : root.items()) {
    if ((section != "ints" && section != "strings") || !entries.is_object()) return "an unknown part";
    for (const auto& [key, value] : entries.items()) {
      const bool fits = section == "ints" ? isInt(value)
                                          : value.is_string() && value.get_ref<const std::string&>().size() <=
                                                                     PreferenceStore::kMaxTextBytes;
      if (!fits || key.size() > PreferenceStore::kMaxKeyBytes || !keys.insert(key).second)
        return "a damaged entry";
    }
  }
  return keys.size() > PreferenceStore::kMaxKeys ? "too many entries" : "";
}

// A state file of the game's own as its owner reads it: within its size and nesting, an
// object, and no field its reader turns down.
std::string CheckStateFile(const std::string& bytes, size_t maxBytes, const char* notOne,
                           const std::function<void(const nlohmann::json&, int&)>& read) {
  if (bytes.size() > maxBytes || !JsonNestingWithin(bytes)) return "too large";
  const nlohmann::json root = nlohmann::json::parse(bytes, nullptr, false);
  if (!root.is_object()) return notOne;
  int damaged = 0;
  read(root, damaged);
  return damaged == 0 ? "" : std::to_string(damaged) + " damaged field(s)";
}

std::string CheckStatistics(const std::string& bytes) {
  return CheckStateFile(
      bytes, StatisticsManager::kMaxFileBytes, "not a statistics file",
      [](const nlohmann::json& root, int& damaged) { StatisticsManager::FromJson(root, damaged); });
}

// The long game's state as the game reads it: its form and ranges (the perks' names and costs
// are the running game's to check).
std::string CheckWorkshop(const std::string& bytes) {
  return CheckStateFile(
      bytes, workshop::kMaxStateFileBytes, "not a workshop file",
      [](const nlohmann::json& root, int& damaged) { workshop::FromJson(root, nullptr, 1000, damaged); });
}

std::string CheckGoals(const std::string& bytes) {
  return CheckStateFile(
      bytes, GoalsManager::kMaxFileBytes, "not a milestones file",
      [](const nlohmann::json& root, int& damaged) { GoalsState::FromJson(root, damaged); });
}

// One line per file of the game's own.
const std::vector<GameFile> kGameFiles = {
    {SaveController::kFileName, GameFile::Kind::Record, CheckRecord},
    {"preferences.json", GameFile::Kind::Preferences, CheckPreferences},
    {StatisticsManager::kFileName, GameFile::Kind::Plain, CheckStatistics},
    {workshop::kStateFileName, GameFile::Kind::Plain, CheckWorkshop},
    {GoalsManager::kFileName, GameFile::Kind::Plain, CheckGoals},
};

constexpr std::string_view kDevicePreferences[] = {"WindowWidth", "WindowHeight", "renderQuality"};

}  // namespace

const std::vector<GameFile>& GameFiles() { return kGameFiles; }

const GameFile* FindGameFile(std::string_view name) {
  const auto found = std::find_if(kGameFiles.begin(), kGameFiles.end(),
                                  [name](const GameFile& f) { return f.name == name; });
  return found == kGameFiles.end() ? nullptr : &*found;
}

bool IsDevicePreference(std::string_view key) {
  return std::find(std::begin(kDevicePreferences), std::end(kDevicePreferences), key) !=
         std::end(kDevicePreferences);
}

std::optional<GameValues> ReadRecordBytes(const std::string& bytes, std::string& error) {
  if (bytes.size() > SaveFacility::kMaxFileBytes || !JsonNestingWithin(bytes)) {
    error = "the saved record is too large";
    return std::nullopt;
  }
  const nlohmann::ordered_json record = nlohmann::ordered_json::parse(bytes, nullptr, false);
  if (!record.is_object()) {
    error = "the saved record is not a record";
    return std::nullopt;
  }
  std::vector<std::string> problems;
  GameValues values = GameValues::FromJson(record, problems);
  if (!problems.empty()) {
    error = "the saved record is damaged (" + problems.front() + ")";
    return std::nullopt;
  }
  return values;
}

}  // namespace sh

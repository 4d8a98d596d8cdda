#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sh {

// The saved record: the player's whole progress, written as one JSON object whose keys are
// these fields in this order.
struct GameValues {
  // What one record reads at most, so a hostile file cannot make the game spend its memory
  // or its start-up on it. The game writes six level lines; merge objects come two a day
  // from the golden printer and the board pages beyond its first grid, so a player who
  // never merges stays far below the object cap for decades.
  static constexpr size_t kMaxLevelLines = 64;
  static constexpr size_t kMaxLevelLineBytes = 256;
  static constexpr size_t kMaxMergeObjects = 20'000;
  static constexpr int kMaxPlayerLevel = 1'000'000;

  // Carried and written back unchanged; nothing in the game reads them.
  float musicVolume = 1.0f;
  bool vibration = true;
  std::vector<std::string> upgradesLevels;
  int currentLevel = 1;
  double currentCoins = 0;
  int currentGems = 0;
  std::vector<int> currentMergeObjects;
  int currentMergeLevel = 1;

  nlohmann::ordered_json ToJson() const;
  // Reads every field on its own: a missing or damaged field keeps its new-game value and a
  // damaged list entry is dropped, each noted in `problems`, so the sound rest still counts.
  static GameValues FromJson(const nlohmann::ordered_json& record, std::vector<std::string>& problems);
};

}  // namespace sh

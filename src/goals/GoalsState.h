#pragma once
// What the milestones and the gem shop keep on the device, in a file of their own beside the
// saved record (goals.json): the milestones claimed and those seen reached, the counts the game
// keeps nowhere else (daily claims and their streak, golden prizes, boost taps, purchases), what
// the shop sold, and the turbo still to run. Read field by field: a damaged field falls back on
// its own and the rest is kept.
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>

namespace sh {

struct GoalsState {
  static constexpr size_t kMaxIds = 512;
  static constexpr size_t kMaxIdBytes = 64;
  static constexpr size_t kMaxMarkBytes = 128;
  // The most turbo a file may hold: a week of play.
  static constexpr double kMaxTurboSeconds = 7 * 24 * 3600.0;
  static constexpr float kMaxTurboFactor = 10.0f;

  std::set<std::string> claimed;
  // Milestones seen reached and not yet claimed stay claimable, also once what they count has
  // fallen again (a boost that faded, a rebuilt workshop).
  std::set<std::string> reached;

  int64_t dailyClaims = 0;
  int64_t streak = 0;      // days in a row, up to the last claim counted
  int64_t bestStreak = 0;  // the longest run
  int64_t goldenPrizes = 0;
  int64_t boostTaps = 0;
  int64_t shopPurchases = 0;
  int64_t daysPlayed = 0;
  std::string lastPlayedDay;  // "2026-12-23" by the game's clock, the last day counted
  // The preference store's marks of the last daily claim and golden prize counted, so a claim
  // made just before a kill is counted at the next launch, and none twice.
  std::string lastDailyClaim;
  std::string lastGoldenOpened;

  std::map<std::string, int64_t> bought;  // shop item id -> how many
  double turboSeconds = 0;                // of play left
  float turboFactor = 1.0f;

  bool operator==(const GoalsState&) const = default;

  nlohmann::json ToJson() const;
  // Keeps every readable field; `damaged` counts the others (and entries past the limits).
  static GoalsState FromJson(const nlohmann::json& root, int& damaged);
};

}  // namespace sh

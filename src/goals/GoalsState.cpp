/*
 * Turns a GoalsState into a JSON object and back. Both directions spell out the same keys, so
 * renaming one on one side alone would lose its value at the next load. Reading starts from a
 * default state and passes the values through small checkers that write their output only once a
 * value is accepted. An absent key keeps its default and is no damage; a refused value keeps its
 * default too, but raises the damage count.
 */
#include "goals/GoalsState.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace sh {
namespace {

// Counts stay exact in the double a JSON reader may turn them into.
constexpr int64_t kMaxGoalCount = int64_t{1} << 53;

bool ReadGoalCount(const nlohmann::json& value, int64_t& out) {
  if (!value.is_number_integer()) return false;
  // An unsigned value is compared in its own type, since 18446744073709551615 read as int64_t
  // would wrap to -1. Zero and 2^53 both pass; 2.0 is a float to the library and was refused
  // above.
  if (value.is_number_unsigned() ? value.get<uint64_t>() > static_cast<uint64_t>(kMaxGoalCount)
                                 : value.get<int64_t>() < 0 || value.get<int64_t>() > kMaxGoalCount)
    return false;
  out = value.get<int64_t>();
  return true;
}

// Both bounds are themselves allowed, and a value outside them is refused, not clamped.
bool ReadGoalNumber(const nlohmann::json& value, double min, double max, double& out) {
  if (!value.is_number()) return false;
  const double v = value.get<double>();
  if (!std::isfinite(v) || v < min || v > max) return false;
  out = v;
  return true;
}

bool UsableGoalId(const std::string& id) { return !id.empty() && id.size() <= GoalsState::kMaxIdBytes; }

// A list of ids; entries that are no id, repeated past the cap, are counted as damage.
void ReadGoalIds(const nlohmann::json& root, const char* key, std::set<std::string>& out, int& damaged) {
  if (!root.contains(key)) return;
  const nlohmann::json& list = root[key];
  if (!list.is_array()) {
    ++damaged;
    return;
  }
  for (const nlohmann::json& entry : list) {
    // The size is tested before the insert, so the set never outgrows kMaxIds. A repeat below the
    // cap disappears in the set without counting as damage.
    const bool ok =
        entry.is_string() && UsableGoalId(entry.get<std::string>()) && out.size() < GoalsState::kMaxIds;
    if (ok) out.insert(entry.get<std::string>());
    damaged += ok ? 0 : 1;
  }
}

void ReadGoalMark(const nlohmann::json& root, const char* key, std::string& out, int& damaged) {
  if (!root.contains(key)) return;
  const nlohmann::json& value = root[key];
  const bool ok = value.is_string() && value.get<std::string>().size() <= GoalsState::kMaxMarkBytes;
  if (ok) out = value.get<std::string>();
  damaged += ok ? 0 : 1;
}

}  // namespace

nlohmann::json GoalsState::ToJson() const {
  // Begun as an empty object: a default json is null, which FromJson would count as damage
  // whenever nothing had been bought.
  nlohmann::json bought_ = nlohmann::json::object();
  for (const auto& [id, count] : bought) bought_[id] = count;
  return {{"claimed", claimed},
          {"reached", reached},
          {"dailyClaims", dailyClaims},
          {"streak", streak},
          {"bestStreak", bestStreak},
          {"goldenPrizes", goldenPrizes},
          {"boostTaps", boostTaps},
          {"shopPurchases", shopPurchases},
          {"daysPlayed", daysPlayed},
          {"lastPlayedDay", lastPlayedDay},
          {"lastDailyClaim", lastDailyClaim},
          {"lastGoldenOpened", lastGoldenOpened},
          {"bought", bought_},
          {"turboSeconds", turboSeconds},
          {"turboFactor", turboFactor}};
}

GoalsState GoalsState::FromJson(const nlohmann::json& root, int& damaged) {
  GoalsState s;
  damaged = 0;
  if (!root.is_object()) {
    damaged = 1;
    return s;
  }
  ReadGoalIds(root, "claimed", s.claimed, damaged);
  ReadGoalIds(root, "reached", s.reached, damaged);
  const auto count = [&](const char* key, int64_t& out) {
    if (root.contains(key) && !ReadGoalCount(root[key], out)) ++damaged;
  };
  count("dailyClaims", s.dailyClaims);
  count("streak", s.streak);
  count("bestStreak", s.bestStreak);
  count("goldenPrizes", s.goldenPrizes);
  count("boostTaps", s.boostTaps);
  count("shopPurchases", s.shopPurchases);
  count("daysPlayed", s.daysPlayed);
  ReadGoalMark(root, "lastPlayedDay", s.lastPlayedDay, damaged);
  ReadGoalMark(root, "lastDailyClaim", s.lastDailyClaim, damaged);
  ReadGoalMark(root, "lastGoldenOpened", s.lastGoldenOpened, damaged);
  if (root.contains("bought")) {
    const nlohmann::json& bought = root["bought"];
    if (!bought.is_object()) ++damaged;
    if (bought.is_object())
      for (const auto& [id, value] : bought.items()) {
        int64_t n = 0;
        const bool ok = UsableGoalId(id) && s.bought.size() < kMaxIds && ReadGoalCount(value, n);
        if (ok) s.bought[id] = n;
        damaged += ok ? 0 : 1;
      }
  }
  // 700000 seconds is over the 604800 allowed, so it counts as damage and turboSeconds stays 0.
  if (root.contains("turboSeconds") &&
      !ReadGoalNumber(root["turboSeconds"], 0.0, kMaxTurboSeconds, s.turboSeconds))
    ++damaged;
  // The checker writes a double and the field is a float, hence the local; a refused 0.5 or 12
  // leaves it at the default 1.
  double factor = s.turboFactor;
  if (root.contains("turboFactor") && !ReadGoalNumber(root["turboFactor"], 1.0, kMaxTurboFactor, factor))
    ++damaged;
  s.turboFactor = static_cast<float>(factor);
  return s;
}

}  // namespace sh

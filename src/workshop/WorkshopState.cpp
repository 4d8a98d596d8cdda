/*
 * Turns the workshop state into a JSON object and back, so a save and a later load agree on the
 * same seven keys. Reading starts from a default state and overwrites a field just when its value
 * passes type and range checks, adding one to the caller's damage count for each failure. The
 * blueprints and perks must both be read before the last check, which weighs one against the
 * other.
 */
#include "workshop/WorkshopState.h"

#include <nlohmann/json.hpp>

namespace sh::workshop {
namespace {

// A whole number from `min` to `max` (a float without fraction too, as the record reads them).
bool ReadStateInt(const nlohmann::json& root, const char* key, int min, int max, int& out) {
  // An absent key counts as success and leaves `out` as it was, so the default stands.
  if (!root.contains(key)) return true;
  const nlohmann::json& value = root[key];
  if (!value.is_number()) return false;
  const double v = value.get<double>();
  // The range test comes first because converting a double outside the integer's range is
  // undefined; NaN fails it too. 3.0 passes as 3, while 3.5 becomes 3 in the round trip and is
  // refused.
  if (!(v >= min && v <= max) || v != static_cast<double>(static_cast<long long>(v))) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

nlohmann::json ToJson(const State& s) {
  nlohmann::json perks = nlohmann::json::object();
  // Level 0 is left out, as the reader also drops it: an absent perk and an unbought one are the
  // same.
  for (const auto& [id, level] : s.perks)
    if (level > 0) perks[id] = level;
  return {{"workshop", s.workshop},
          {"blueprints", s.blueprints},
          {"perks", perks},
          {"openedWithHeadStart", s.openedWithHeadStart},
          {"openedAtMergeLevel", s.openedAtMergeLevel},
          {"lastGain", s.lastGain},
          {"welcomePending", s.welcomePending}};
}

State FromJson(const nlohmann::json& root, const Rules* rules, int maxMergeLevel, int& damaged) {
  State s;
  damaged = 0;
  if (!root.is_object()) {
    damaged = 1;
    return s;
  }
  // Adds one for each failed check; the read itself has already left the field alone.
  const auto count = [&](bool ok) { damaged += ok ? 0 : 1; };
  const int mostBlueprints = rules ? MostBlueprints(*rules) : 1'000'000;
  count(ReadStateInt(root, "workshop", 1, kMostWorkshops, s.workshop));
  count(ReadStateInt(root, "blueprints", 0, mostBlueprints, s.blueprints));
  count(ReadStateInt(root, "lastGain", 0, mostBlueprints, s.lastGain));
  // The upper bound is raised to at least 1, since a `maxMergeLevel` of 0 would leave an empty
  // range that refuses even 1.
  count(ReadStateInt(root, "openedAtMergeLevel", 1, std::max(maxMergeLevel, 1), s.openedAtMergeLevel));
  const int headStartLevels = rules ? static_cast<int>(rules->headStart.size()) : 100;
  count(ReadStateInt(root, "openedWithHeadStart", 0, headStartLevels, s.openedWithHeadStart));
  if (root.contains("welcomePending")) {
    const bool ok = root["welcomePending"].is_boolean();
    if (ok) s.welcomePending = root["welcomePending"].get<bool>();
    count(ok);
  }
  if (root.contains("perks")) {
    const nlohmann::json& perks = root["perks"];
    count(perks.is_object());
    if (perks.is_object())
      for (const auto& [id, value] : perks.items()) {
        const Perk* perk = rules ? rules->FindPerk(id) : nullptr;
        int level = 0;
        // The tests run left to right: an unknown name, an overlong one or a 65th perk is turned
        // away before its level is read. Without rules the level may go up to 100.
        const bool ok = (!rules || perk) && id.size() <= 64 && s.perks.size() < 64 &&
                        ReadStateInt(perks, id.c_str(), 0, perk ? perk->MaxLevel() : 100, level);
        if (ok && level > 0) s.perks[id] = level;
        count(ok);
      }
  }
  // Perks that cost more than was ever drawn up were not bought: they go, the blueprints stay.
  if (rules && s.Spent(*rules) > s.blueprints) {
    s.perks.clear();
    count(false);
  }
  return s;
}

}  // namespace sh::workshop

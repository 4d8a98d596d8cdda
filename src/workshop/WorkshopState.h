#pragma once
// workshop.json: the long game's state in a file of its own in the data folder (never in the
// saved record), read field by field so that one damaged value costs only itself.
#include <nlohmann/json_fwd.hpp>

#include "workshop/WorkshopRules.h"

namespace sh::workshop {

inline constexpr const char* kStateFileName = "workshop.json";
inline constexpr size_t kMaxStateFileBytes = 16u << 10;
// A workshop number beyond this is taken for damage, not for years of rebuilding.
inline constexpr int kMostWorkshops = 1'000'000;

nlohmann::json ToJson(const State& state);
// Every readable field; a missing one keeps its default, a damaged one too and is counted in
// `damaged`. With `rules`, perks are checked against them as well (a known name, a level
// within its maximum, no more spent than drawn up) and so is Head Start's opening level;
// without, only their form.
State FromJson(const nlohmann::json& root, const Rules* rules, int maxMergeLevel, int& damaged);

}  // namespace sh::workshop

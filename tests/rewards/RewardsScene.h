#pragma once
// What the reward tests share: the paths of the reward windows, a preference file written
// before a launch, and short reads of the scene.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/Scene.h"
#include "platform/services/DateTime.h"
#include "platform/ui/Widgets.h"
#include "shell/WindowObject.h"
#include "shell/WindowsManager.h"
#include "support/GameHarness.h"

namespace sh::test {

inline constexpr const char* kDailyWindow = "Canvas/Windows/DailyReward";
inline constexpr const char* kClaimedWindow = "Canvas/Windows/DailyRewardClaimed";
inline constexpr const char* kGoldenWindow = "Canvas/Windows/GoldenPrinter";
inline constexpr const char* kOfflineWindow = "Canvas/Windows/OfflineEarnings";
inline constexpr const char* kGoldenButton = "Canvas/BottomBar/GoldenPrinterButton";
inline constexpr const char* kDailyButton = "Canvas/BottomBar/DailyButton";
inline constexpr const char* kClaim = "Canvas/Windows/GoldenPrinter/Panel/Body/Claim";
// A game with progress, so a launch is not a new game (which arms the golden printer).
inline constexpr const char* kStartedGame = R"({"upgradesLevels":["Printing Speed:1"]})";

inline std::string TilePath(int index) {
  const char* row = index < 4 ? "Row0" : "Row1";
  return std::string(kDailyWindow) + "/Panel/Body/Tiles/" + row + "/Tile" + std::to_string(index);
}

// The preference file as the store keeps it, written before a launch.
struct PrefsFile {
  std::map<std::string, int> ints;
  std::map<std::string, std::string> strings;

  void WriteTo(const GameHarness& game) const {
    nlohmann::json file = {{"ints", nlohmann::json::object()}, {"strings", nlohmann::json::object()}};
    for (const auto& [key, value] : ints) file["ints"][key] = value;
    for (const auto& [key, value] : strings) file["strings"][key] = value;
    game.WriteFile("preferences.json", file.dump());
  }
};

inline SceneObject& ObjectAt(GameHarness& game, const std::string& path) {
  SceneObject* object = game.GetScene().Find(path);
  if (!object) throw std::runtime_error("nothing at " + path);
  return *object;
}

inline const std::string& TextAt(GameHarness& game, const std::string& path) {
  const Text* text = ObjectAt(game, path).GetComponent<Text>();
  if (!text) throw std::runtime_error("no text at " + path);
  return text->text;
}

// The requested windows: the shown one first, then those waiting.
inline std::vector<std::string> Windows(GameHarness& game) {
  std::vector<std::string> names;
  for (const WindowObject* window : game.GetScene().FindObjectOfType<WindowsManager>()->QueueWindows)
    names.push_back(window->Owner().Name());
  return names;
}

inline std::string Pref(GameHarness& game, const std::string& key) {
  const auto prefs = game.State()["prefs"];
  if (!prefs.contains(key)) return "<absent>";
  return prefs[key].is_string() ? prefs[key].get<std::string>() : prefs[key].dump();
}

// The pending reminders by kind, with their trigger times.
inline std::multimap<std::string, std::string> Reminders(GameHarness& game) {
  std::multimap<std::string, std::string> pending;
  const nlohmann::ordered_json state = game.State();
  for (const auto& entry : state["notifications"])
    pending.emplace(entry["name"].get<std::string>(), entry["trigger"].get<std::string>());
  return pending;
}

inline void RunFixedTicks(GameHarness& game, uint64_t ticks) {
  const uint64_t until = game.GetScene().FixedTickCount() + ticks;
  while (game.GetScene().FixedTickCount() < until) game.Session().Frame();
}

}  // namespace sh::test

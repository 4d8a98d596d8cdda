#pragma once
// What every part of the main-scene build shares: the scene, the authored data, the UI
// roots, and the state sections each feature adds to the headless state dump.
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Scene.h"
#include "scene/Config.h"

namespace sh {

class BuildContext {
 public:
  using StateFn = std::function<nlohmann::json(const Scene&)>;

  BuildContext(Scene& scene, const GameConfig& config) : scene(scene), config(config) {}

  Scene& scene;
  const GameConfig& config;
  // UI roots made by the shell build: the canvas, the HUD's top bar, the bottom action bar,
  // the shared window background and the parent of every window.
  SceneObject* canvas = nullptr;
  SceneObject* topBar = nullptr;
  SceneObject* bottomBar = nullptr;
  SceneObject* windowBackground = nullptr;
  SceneObject* windows = nullptr;
  // Objects made by one build step that a later step needs, by name ("GameManager", ...).
  std::map<std::string, SceneObject*> named;

  // Adds (or replaces) one top-level key of the state dump.
  void AddState(const std::string& key, StateFn fn) { state[key] = std::move(fn); }
  std::map<std::string, StateFn> state;
};

// The steps of the main-scene build, in the order MainScene runs them. Each lives in the
// scene/Build*.cpp of its feature.
void BuildWorld(BuildContext& ctx);        // camera, light, workshop floor
void BuildShell(BuildContext& ctx);        // canvas, HUD, windows manager, audio, camera controller
void BuildCore(BuildContext& ctx);         // game manager, economy, save controller, upgrades data
void BuildPrinting(BuildContext& ctx);     // printer template, booster
void BuildUpgradeScreen(BuildContext& ctx);
void BuildLevel(BuildContext& ctx);
void BuildMerge(BuildContext& ctx);
void BuildRewards(BuildContext& ctx);
void BuildQuests(BuildContext& ctx);
void BuildSettings(BuildContext& ctx);  // settings and statistics, their windows, the gear
void BuildSaves(BuildContext& ctx);     // export, import and backups, their windows
void BuildGoals(BuildContext& ctx);     // milestones and the gem shop, their windows and buttons
void BuildGuides(BuildContext& ctx);    // first-time hints, the printer dots
void BuildWorkshopManager(BuildContext& ctx);  // the long game's state, bonuses and perks
void BuildWorkshop(BuildContext& ctx);         // its bar button and windows

// Builds the whole main scene inside one build, so every creation hook runs after all
// objects exist and before any start hook.
void BuildMainScene(BuildContext& ctx);

}  // namespace sh

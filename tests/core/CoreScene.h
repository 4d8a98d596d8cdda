#pragma once
// A small scene of the game core alone: the managers with a known catalogue, six upgrades and
// flat curves, an in-memory file system behind the save facility, and a counting sound source.
// Tests change the data before Start() to show the rule they check.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "merge/ObjectMergerManager.h"
#include "persistence/SaveController.h"
#include "platform/audio/SoundSource.h"
#include "platform/engine/Scene.h"
#include "platform/storage/FakeFileSystem.h"
#include "platform/storage/SaveFacility.h"
#include "shell/AudioManager.h"

namespace sh::test {

class CoreScene {
 public:
  CoreScene();

  // Runs the start hooks: the record is loaded and applied.
  void Start() { scene.Frame(0.0); }
  // Runs `count` fixed ticks, one frame each.
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) scene.Frame(Scene::kFixedStep);
  }
  SaveablePrinterUpgrade& Upgrade(std::string_view name) { return *game->GetPrinterUpgradeByName(name); }
  int Sounds(const std::string& clip) const {
    const auto it = sound.PlayCounts().find(clip);
    return it == sound.PlayCounts().end() ? 0 : it->second;
  }
  std::string SavePath() const { return "/data/LocalFileName"; }

  FakeFileSystem fs;
  SaveFacility facility{fs};
  NullSoundSource sound;
  Scene scene{1};
  GameManager* game = nullptr;
  EconomyManager* economy = nullptr;
  LevelManager* level = nullptr;
  SaveController* save = nullptr;
  ObjectMergerManager* merger = nullptr;
  AudioManager* audio = nullptr;
};

// Six upgrades in two categories: Printer (Printing Speed, Filament Type, Filament Length) and
// Shop (Profit, Number Of Printers, Speed Of Sale), base prices 20/60/25/40/60/30, maximum
// levels 30/15/20/50/20/15, starting levels 1/0/3/1/1/0. Catalogue: Cup 10, Vase 45, Pawn 200.
std::vector<PrinterUpgradeCategory> TestCategories();

namespace detail {

inline SaveablePrinterUpgrade MakeUpgrade(const std::string& name, double price, int maxLevel,
                                          int startLevel) {
  auto item = std::make_shared<PrinterUpgradeItem>();
  item->Upgrade_Name = name;
  item->Upgrade_Price = price;
  item->Upgrade_MaxLevel = maxLevel;
  SaveablePrinterUpgrade upgrade;
  upgrade.PrinterUpgrade = std::move(item);
  upgrade.CurrentLevel = startLevel;
  return upgrade;
}

inline PrinterObject MakeObject(const std::string& name, double price) {
  PrinterObject object;
  object.ObjectName = name;
  object.ObjectPrice = price;
  auto icon = std::make_shared<Picture>();
  icon->name = name;
  object.ObjectIcon = icon;
  return object;
}

}  // namespace detail

inline std::vector<PrinterUpgradeCategory> TestCategories() {
  PrinterUpgradeCategory printer{
      "Printer",
      {detail::MakeUpgrade("Printing Speed", 20, 30, 1), detail::MakeUpgrade("Filament Type", 60, 15, 0),
       detail::MakeUpgrade("Filament Length", 25, 20, 3)}};
  PrinterUpgradeCategory shop{
      "Shop",
      {detail::MakeUpgrade("Profit", 40, 50, 1), detail::MakeUpgrade("Number Of Printers", 60, 20, 1),
       detail::MakeUpgrade("Speed Of Sale", 30, 15, 0)}};
  return {printer, shop};
}

inline CoreScene::CoreScene() {
  fs.CreateDirectories("/data");
  Services& services = scene.GetServices();
  services.fileSystem = &fs;
  services.dataFolder = "/data";
  services.saveFacility = &facility;
  services.sound = &sound;

  scene.BeginBuild();
  SceneObject& managers = scene.CreateObject("Managers");
  game = &scene.CreateObject("GameManager", &managers).AddComponent<GameManager>();
  game->IncomeRate = Curve::Constant(1.0f);
  game->CostRate = Curve::Constant(1.0f);
  game->PrintingSpeed = Curve::Constant(6.0f);
  game->UpgradesCategories = TestCategories();
  game->AvailableObjects = {detail::MakeObject("Cup", 10), detail::MakeObject("Vase", 45),
                            detail::MakeObject("Chess Pawn", 200)};
  game->ObjectsColors = {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255), Rgba(255, 255, 0)};
  game->PrinterPrefab = {"Printer", [](SceneObject& root) {
                           root.GetScene().CreateObject("Body", &root);
                           root.GetScene().CreateObject("Controller", &root);
                         }};
  economy = &scene.CreateObject("EconomyManager", &managers).AddComponent<EconomyManager>();
  level = &scene.CreateObject("LevelManager", &managers).AddComponent<LevelManager>();
  level->LevelFillTime = Curve::Constant(10.0f);
  save = &scene.CreateObject("SaveController", &managers).AddComponent<SaveController>();
  merger = &scene.CreateObject("ObjectMergerManager", &managers).AddComponent<ObjectMergerManager>();
  audio = &scene.CreateObject("AudioManager", &managers).AddComponent<AudioManager>();
  audio->SoundEffectsSource = &sound;
  for (auto [clip, name] : {std::pair{&audio->OnUpgradeEffect, "upgrade"},
                            {&audio->OnLevelUpEffect, "levelup"},
                            {&audio->OnReceiveMoneyEffect, "coin"},
                            {&audio->OnButtonPressEffect, "click"}}) {
    auto made = std::make_shared<AudioClip>();
    made->name = name;
    *clip = made;
  }
  scene.EndBuild();
}

}  // namespace sh::test

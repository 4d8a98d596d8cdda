// The core of the main scene: game manager with the catalogue, upgrades, curves and colours
// from assets/game.json, and the managers of money, level, saving, merging and sound, each
// on its own object under "Managers".
#include <algorithm>
#include <limits>
#include <memory>
#include <set>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "merge/ObjectMergerManager.h"
#include "persistence/SaveController.h"
#include "platform/audio/MusicSynth.h"
#include "platform/audio/SoundSynth.h"
#include "scene/BuildContext.h"
#include "shell/AudioManager.h"

namespace sh {
namespace {

// Stands in until a painter draws it: a picture without pixels named after what it shows.
PicturePtr NamedPicture(const std::string& name) {
  // Makes a new picture on every call, so two callers that use the same name still hold separate
  // pictures.
  auto picture = std::make_shared<Picture>();
  picture->name = name;
  return picture;
}

// A curve whose every key is above zero: a printing speed or fill time of zero or less
// would stall the game.
Curve PositiveCurve(const ConfigNode& node) {
  // key[1] is the key's value. The test is !(x > 0) rather than x <= 0 so that NaN, which fails
  // every comparison, is refused too.
  for (const ConfigNode& key : node.Items())
    if (!(key[1].Number() > 0)) key[1].Fail("expected a value above 0");
  return node.CurveValue();
}

// Reads the printable objects in the order of the data and refuses an empty list, a repeated name
// and a list without "Cup". Problems are reported on the node that caused them.
std::vector<PrinterObject> ReadCatalogue(const ConfigNode& node) {
  std::vector<PrinterObject> catalogue;
  std::set<std::string> names;
  if (node.Size() == 0) node.Fail("expected at least one object");
  for (const ConfigNode& item : node.Items()) {
    PrinterObject object;
    object.ObjectName = item["name"].String();
    // insert().second is false when the name is already in the set, so of two entries with one
    // name the later is reported.
    if (!names.insert(object.ObjectName).second) item["name"].Fail("the name is used twice");
    object.ObjectPrice = item["price"].Number(0, 1e300);
    // "unlocked" may be left out; the object then starts locked. Has is asked first so that the
    // missing field is not read.
    object.Unlocked = item.Has("unlocked") && item["unlocked"].Bool();
    object.ObjectIcon = NamedPicture(object.ObjectName);
    // The printing build reads "shape" and makes the templates and the icon.
    (void)item["shape"];
    catalogue.push_back(std::move(object));
  }
  // The income of a stretch of time is valued in cups.
  if (!names.count("Cup")) node.Fail("expected an object named \"Cup\"");
  return catalogue;
}

// Splits an upgrade in two: the fixed data goes into a shared item, while the level, which belongs
// to this game, stays beside it in the returned value.
SaveablePrinterUpgrade ReadUpgrade(const ConfigNode& node) {
  auto item = std::make_shared<PrinterUpgradeItem>();
  item->Upgrade_Name = node["name"].String();
  item->Upgrade_Price = node["price"].Number(0, 1e300);
  // Read before "startLevel", which takes this value as its upper bound: with a maxLevel of 10, a
  // startLevel of 11 is out of range.
  item->Upgrade_MaxLevel = node["maxLevel"].Int(1, 10000);
  item->Upgrade_Icon = NamedPicture(node["icon"].String());
  SaveablePrinterUpgrade upgrade;
  upgrade.CurrentLevel = node["startLevel"].Int(0, item->Upgrade_MaxLevel);
  // The move empties `item`, so it comes after the last read of Upgrade_MaxLevel through it.
  upgrade.PrinterUpgrade = std::move(item);
  return upgrade;
}

// Every reader asks for the six names, and a new game must be able to print.
void CheckUpgrades(const GameManager& game, const ConfigNode& node) {
  using namespace upgrade_names;
  // Checks that all six exist before the two level checks below, which dereference the lookup's
  // result without a null test.
  for (const std::string_view name :
       {kPrintingSpeed, kFilamentType, kFilamentLength, kProfit, kNumberOfPrinters, kSpeedOfSale})
    if (!game.GetPrinterUpgradeByName(name))
      node.Fail("expected an upgrade named \"" + std::string(name) + "\"");
  // A level of 0 is within the range ReadUpgrade accepts, so this stricter minimum has to be
  // enforced here by name.
  if (game.GetPrinterUpgradeByName(kFilamentLength)->CurrentLevel < 1)
    node.Fail("\"Filament Length\" must start at 1 or more, or no printer ever prints");
  if (game.GetPrinterUpgradeByName(kNumberOfPrinters)->CurrentLevel < 1)
    node.Fail("\"Number Of Printers\" must start at 1 or more");
}

// Categories and the upgrades in them keep the order of the data. Nothing here compares names
// across categories; the required ones are checked afterwards by CheckUpgrades.
std::vector<PrinterUpgradeCategory> ReadCategories(const ConfigNode& node) {
  std::vector<PrinterUpgradeCategory> categories;
  for (const ConfigNode& item : node.Items()) {
    PrinterUpgradeCategory category;
    category.Category_Name = item["name"].String();
    for (const ConfigNode& upgrade : item["upgrades"].Items())
      category.Category_Items.push_back(ReadUpgrade(upgrade));
    categories.push_back(std::move(category));
  }
  return categories;
}

// Needs the upgrades already in `game`: it dereferences the "Filament Type" lookup to learn how
// many colours its levels call for.
std::vector<Color> ReadColors(const ConfigNode& node, const GameManager& game) {
  std::vector<Color> colors;
  for (const ConfigNode& item : node.Items()) colors.push_back(item.ColorValue());
  const int maxType =
      game.GetPrinterUpgradeByName(upgrade_names::kFilamentType)->PrinterUpgrade->Upgrade_MaxLevel;
  // Integer division gives one colour per two levels, counting from level 0. A maximum of 9 needs
  // 9 / 2 + 1 = 5 colours, and a maximum of 10 needs 6, since level 10 starts a new pair. Extra
  // colours are allowed.
  const size_t needed = static_cast<size_t>(maxType / 2 + 1);
  if (colors.size() < needed)
    node.Fail("expected at least " + std::to_string(needed) +
              " colours, one per two \"Filament Type\" levels");
  return colors;
}

// Until the printing build replaces it: a body and, at child index 1, where the printer's
// controller goes.
ObjectTemplate PlaceholderPrinter() {
  // The template holds a function that fills a given root. "Body" has to be created first so that
  // "Controller" lands at child index 1.
  return {"Printer", [](SceneObject& root) {
            root.GetScene().CreateObject("Body", &root);
            root.GetScene().CreateObject("Controller", &root);
          }};
}

// Fills the game manager from the data. The order counts: the categories go in first,
// CheckUpgrades then looks them up through `game`, and ReadColors relies on "Filament Type" having
// been found.
void BuildGameManager(BuildContext& ctx, SceneObject& managers) {
  SceneObject& object = ctx.scene.CreateObject("GameManager", &managers);
  GameManager& game = object.AddComponent<GameManager>();
  const ConfigNode curves = ctx.config["curves"];
  game.IncomeRate = curves["IncomeRate"].CurveValue();
  game.CostRate = curves["CostRate"].CurveValue();
  // The printing speed alone of these three curves must stay above zero; the income and cost
  // curves are taken as they are.
  game.PrintingSpeed = PositiveCurve(curves["PrintingSpeed"]);
  game.AvailableObjects = ReadCatalogue(ctx.config["catalogue"]);
  game.UpgradesCategories = ReadCategories(ctx.config["upgradeCategories"]);
  CheckUpgrades(game, ctx.config["upgradeCategories"]);
  game.ObjectsColors = ReadColors(ctx.config["objectColors"], game);
  // Order matters to whoever reads by index: the coin is at 0 and the gem at 1.
  game.Icons = {NamedPicture("coin"), NamedPicture("gem")};
  game.PrinterPrefab = PlaceholderPrinter();
  ctx.named["GameManager"] = &object;
}

void BuildEconomy(BuildContext& ctx, SceneObject& managers) {
  SceneObject& object = ctx.scene.CreateObject("EconomyManager", &managers);
  EconomyManager& economy = object.AddComponent<EconomyManager>();
  const ConfigNode balances = ctx.config["startingBalances"];
  // Money is a floating-point number, so its upper bound of 1e300 sits well below the largest
  // double, about 1.8e308. Gems are whole and bounded by the range of int.
  economy.currentMoney = balances["money"].Number(0, 1e300);
  economy.currentGems = balances["gems"].Int(0, std::numeric_limits<int>::max());
  ctx.named["EconomyManager"] = &object;
}

void BuildLevelManager(BuildContext& ctx, SceneObject& managers) {
  SceneObject& object = ctx.scene.CreateObject("LevelManager", &managers);
  object.AddComponent<LevelManager>().LevelFillTime = PositiveCurve(ctx.config["curves"]["LevelFillTime"]);
  ctx.named["LevelManager"] = &object;
}

// Turns the sound kind named in `field` into a clip. The kind's node is kept in a variable so that
// an unknown kind is reported at that field.
AudioClipPtr Clip(const ConfigNode& sounds, const std::string& field) {
  const ConfigNode kind = sounds[field];
  AudioClipPtr clip = SynthesizeClip(kind.String());
  // A null clip means the synthesizer does not know the kind. A kind added there should be added
  // to this message too.
  if (!clip) kind.Fail("expected one of coin, levelup, upgrade, click, refusal");
  return clip;
}

void BuildAudio(BuildContext& ctx, SceneObject& managers) {
  SceneObject& object = ctx.scene.CreateObject("AudioManager", &managers);
  AudioManager& audio = object.AddComponent<AudioManager>();
  audio.SoundEffectsSource = ctx.scene.GetServices().sound;
  const ConfigNode sounds = ctx.config["sounds"];
  audio.OnUpgradeEffect = Clip(sounds, "OnUpgradeEffect");
  audio.OnLevelUpEffect = Clip(sounds, "OnLevelUpEffect");
  audio.OnReceiveMoneyEffect = Clip(sounds, "OnReceiveMoneyEffect");
  audio.OnButtonPressEffect = Clip(sounds, "OnButtonPressEffect");
  // Newer than the other four, so older data without it still loads.
  audio.OnRefusalEffect =
      sounds.Has("OnRefusalEffect") ? Clip(sounds, "OnRefusalEffect") : SynthesizeClip("refusal");
  // The music takes nothing from the data, unlike the effects above.
  audio.BackgroundMusic = SynthesizeMusicLoop();
  ctx.named["AudioManager"] = &object;
}

// Registers the core's keys of the state dump. Each function captures nothing and looks its
// component up in the scene it is given, so it reads the values of the moment of the dump and
// holds no pointer that could go stale. Single values become null when their component is absent;
// lists and the upgrade map become empty.
void AddCoreState(BuildContext& ctx) {
  ctx.AddState("money", [](const Scene& s) {
    const auto* e = s.FindObjectOfType<EconomyManager>();
    return e ? nlohmann::json(e->currentMoney) : nlohmann::json();
  });
  ctx.AddState("gems", [](const Scene& s) {
    const auto* e = s.FindObjectOfType<EconomyManager>();
    return e ? nlohmann::json(e->currentGems) : nlohmann::json();
  });
  // The formatted text is reported apart from the number under "money", and the gems follow the
  // same pattern.
  ctx.AddState("moneyText", [](const Scene& s) {
    const auto* e = s.FindObjectOfType<EconomyManager>();
    return e ? nlohmann::json(e->GetCurrentMoneyText()) : nlohmann::json();
  });
  ctx.AddState("gemsText", [](const Scene& s) {
    const auto* e = s.FindObjectOfType<EconomyManager>();
    return e ? nlohmann::json(e->GetCurrentGemsText()) : nlohmann::json();
  });
  ctx.AddState("upgrades", [](const Scene& s) {
    // Created as an object explicitly: a default json is null, and the dump should show {} when
    // there are no upgrades.
    nlohmann::json levels = nlohmann::json::object();
    // The map is keyed by upgrade name across all categories, and the first one met wins. If two
    // upgrades shared a name at levels 3 and 5, in that order, the dump would show 3.
    if (const auto* game = s.FindObjectOfType<GameManager>())
      for (const PrinterUpgradeCategory& category : game->UpgradesCategories)
        for (const SaveablePrinterUpgrade& upgrade : category.Category_Items)
          if (!levels.contains(upgrade.GetUpgradeName()))
            levels[upgrade.GetUpgradeName()] = upgrade.CurrentLevel;
    return levels;
  });
  ctx.AddState("printers", [](const Scene& s) {
    // An explicit array, so that no printers gives [] rather than null. Each entry holds just the
    // printer's world x.
    nlohmann::json printers = nlohmann::json::array();
    if (const auto* game = s.FindObjectOfType<GameManager>())
      for (const SceneObject* printer : game->SpawnedPrinters)
        printers.push_back({{"x", printer->WorldPosition().x}});
    return printers;
  });
  ctx.AddState("saves", [](const Scene& s) {
    const auto* save = s.FindObjectOfType<SaveController>();
    return save ? nlohmann::json(save->saveCount) : nlohmann::json();
  });
  ctx.AddState("playerLevel", [](const Scene& s) {
    const auto* level = s.FindObjectOfType<LevelManager>();
    return level ? nlohmann::json(level->CurrentLevel) : nlohmann::json();
  });
  ctx.AddState("mergeLevel", [](const Scene& s) {
    const auto* merger = s.FindObjectOfType<ObjectMergerManager>();
    return merger ? nlohmann::json(merger->currentLevel) : nlohmann::json();
  });
  // Without a merger this gives an empty array, unlike "mergeLevel" above, so a reader can loop
  // over it either way.
  ctx.AddState("mergeObjects", [](const Scene& s) {
    const auto* merger = s.FindObjectOfType<ObjectMergerManager>();
    return merger ? nlohmann::json(merger->currentObjects) : nlohmann::json::array();
  });
}

}  // namespace

// Puts every core manager under one "Managers" object and records each in ctx.named, where later
// build steps look them up. The names are therefore shared keys: renaming one here means changing
// its readers too.
void BuildCore(BuildContext& ctx) {
  // An existing "Managers" object is reused, so the scene does not end up with a second one.
  SceneObject* managers = ctx.scene.Find("Managers");
  if (!managers) managers = &ctx.scene.CreateObject("Managers");
  ctx.named["Managers"] = managers;
  BuildGameManager(ctx, *managers);
  BuildEconomy(ctx, *managers);
  BuildLevelManager(ctx, *managers);
  // The save controller and the merger take no data from the config here; they start with their
  // own defaults.
  SceneObject& save = ctx.scene.CreateObject("SaveController", managers);
  save.AddComponent<SaveController>();
  ctx.named["SaveController"] = &save;
  SceneObject& merge = ctx.scene.CreateObject("ObjectMergerManager", managers);
  merge.AddComponent<ObjectMergerManager>();
  ctx.named["ObjectMergerManager"] = &merge;
  BuildAudio(ctx, *managers);
  // This only registers functions that run at dump time, so it does not depend on the values set
  // above.
  AddCoreState(ctx);
}

}  // namespace sh

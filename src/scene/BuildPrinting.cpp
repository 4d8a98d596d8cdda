// The printing line: the catalogue's shapes as printing objects, finished objects and icons;
// the printer template; the boost button; and their parts of the state dump.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/GameManager.h"
#include "core/NumberSystem.h"
#include "platform/physics/Colliders.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/Widgets.h"
#include "printing/BoostFactorLabel.h"
#include "printing/BoxController.h"
#include "printing/ColliderFit.h"
#include "printing/CompletedObjectController.h"
#include "printing/PrinterController.h"
#include "printing/PrinterModel.h"
#include "printing/ShapeMeshes.h"
#include "printing/SpeedBoosterButtonManager.h"
#include "scene/BuildContext.h"
#include "scene/UiKit.h"
#include "shell/QuietTaps.h"
#include "shell/TapAnswer.h"
#include "shell/Toast.h"

namespace sh {
namespace {

PrinterLook ReadLook(const ConfigNode& printer) {
  PrinterLook look;
  look.minAxisZ = static_cast<float>(printer["minAxisZ"].Number(-0.68, 0.0));
  look.maxAxisZ = static_cast<float>(printer["maxAxisZ"].Number(-0.6, 1.2));
  if (!(look.maxAxisZ > look.minAxisZ)) printer["maxAxisZ"].Fail("expected a height above minAxisZ");
  look.printingSpeed = static_cast<float>(printer["printingSpeed"].Number(0.01, 10000));
  const ConfigNode colors = printer["colors"];
  const std::pair<const char*, Color*> table[] = {
      {"frame", &look.frame},   {"accent", &look.accent}, {"metal", &look.metal},
      {"bed", &look.bed},       {"bench", &look.bench},   {"benchLegs", &look.benchLegs},
      {"box", &look.box},       {"screen", &look.screen}, {"reel", &look.reel},
      {"spareA", &look.spareA}, {"spareB", &look.spareB},
  };
  for (const auto& [key, color] : table)
    if (colors.Has(key)) *color = colors[key].ColorValue();
  return look;
}

ObjectTemplate PrintingTemplate(const std::string& name, MeshPtr mesh) {
  return {name + " (printing)", [mesh](SceneObject& root) {
            Material material(ShaderKind::Printing);
            material.SetColor("_InteriorColor", Color(1.0f));
            material.SetFloat("_ClipOffset", PrinterController::kHiddenClip);
            root.AddComponent<MeshRenderer>(mesh, std::move(material));
          }};
}

// Room a finished object's collider keeps to the crate's walls on either side.
constexpr float kCrateClearance = 0.03f;

// A collider wider or deeper than the crate's inside would jam between its walls; such an
// object is narrowed to fit (its handles or teeth then overlap the walls a little).
std::vector<CompoundBoxCollider::Box> FitCrate(std::vector<CompoundBoxCollider::Box> boxes) {
  if (boxes.empty()) return boxes;
  Vec3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
  for (const auto& b : boxes)
    low = glm::min(low, b.center - b.size * 0.5f), high = glm::max(high, b.center + b.size * 0.5f);
  const Vec3 size = high - low, middle = 0.5f * (low + high);
  const float sx = std::min(1.0f, (PrinterModel::kBoxWidth - 2 * kCrateClearance) / size.x);
  const float sz = std::min(1.0f, (PrinterModel::kBoxDepth - 2 * kCrateClearance) / size.z);
  for (auto& b : boxes) {
    b.center.x = middle.x + (b.center.x - middle.x) * sx, b.size.x *= sx;
    b.center.z = middle.z + (b.center.z - middle.z) * sz, b.size.z *= sz;
  }
  return boxes;
}

// The finished object is carried to its crate by hand and only then given a body, so until
// then it blocks nothing: it cannot shove the objects lying under the drop point.
ObjectTemplate FinishedTemplate(const std::string& name, MeshPtr mesh) {
  auto boxes =
      std::make_shared<const std::vector<CompoundBoxCollider::Box>>(FitCrate(ColliderFit::Boxes(*mesh)));
  return {name, [mesh, boxes](SceneObject& root) {
            root.AddComponent<MeshRenderer>(mesh, Material(ShaderKind::Lit));
            root.AddComponent<CompoundBoxCollider>(*boxes).blocksBodies = false;
            root.AddComponent<CompletedObjectController>();
          }};
}

// Gives every catalogue entry its two templates and its icon, all from the entry's shape.
void BuildCatalogueObjects(BuildContext& ctx, GameManager& game) {
  const ConfigNode catalogue = ctx.config["catalogue"];
  const ConfigNode iconColors = ctx.config["printer"]["iconColors"];
  if (iconColors.Size() == 0) iconColors.Fail("expected at least one colour");
  for (size_t i = 0; i < catalogue.Size(); ++i) {
    const ConfigNode entry = catalogue[i];
    const std::string name = entry["name"].String();
    const auto object = std::find_if(game.AvailableObjects.begin(), game.AvailableObjects.end(),
                                     [&](const PrinterObject& o) { return o.ObjectName == name; });
    if (object == game.AvailableObjects.end()) continue;
    const ConfigNode shape = entry["shape"];
    MeshPtr mesh;
    try {
      mesh = std::make_shared<const Mesh>(ShapeMeshes::Build(shape.Raw(), name));
    } catch (const ShapeError& e) {
      throw ConfigError(ctx.config.Name() + ": " + shape.PathText() + (e.path.empty() ? "" : "." + e.path) +
                        ": " + e.what());
    }
    object->PrintingObjectPrefab = PrintingTemplate(name, mesh);
    object->FinalObjectPrefab = FinishedTemplate(name, mesh);
    auto icon = std::make_shared<Picture>();
    icon->name = name;
    icon->width = icon->height = 256;
    icon->iconMesh = mesh;
    icon->iconColor = iconColors[i % iconColors.Size()].ColorValue();
    object->ObjectIcon = std::move(icon);
  }
}

// The boost button under the gem counter, clear of the printer and its crate, with its gauge
// beneath it.
SpeedBoosterButtonManager& BuildBooster(BuildContext& ctx) {
  SceneObject& holder =
      ctx.canvas ? kit::MakeUi(*ctx.canvas, "Booster", kit::Place::At({1, 0}, {200, 300}, {-28, 300}))
                 : ctx.scene.CreateObject("Booster");
  auto& booster = holder.AddComponent<SpeedBoosterButtonManager>();
  booster.addSpeedFactor = static_cast<float>(ctx.config["booster"]["addSpeedFactor"].Number(0.0, 10.0));
  if (!ctx.canvas) return booster;

  kit::ButtonStyle style;
  style.icon = "boost";
  style.label = "Boost";
  style.labelSize = kit::kSmallSize;
  style.radius = 100.0f;
  booster.speedButton = kit::MakeButton(holder, "Boost", kit::Place::At({0.5f, 0}, {200, 200}), style).button;
  // Under the button, a tap on the gauge or the factor tells what the taps have bought.
  Image& gaugeArea = kit::MakePanel(holder, "GaugeArea", kit::Place::At({0.5f, 0}, {200, 122}, {0, 200}),
                                    Color(0.0f), 0.0f, true);
  gaugeArea.Owner().AddComponent<TapAnswer>().OnTap.AddListener([&booster, &scene = ctx.scene] {
    const float factor = booster.currentSpeed;
    Toast::Say(scene, factor > 1.0f ? "Printing " + BoostFactorLabel::FactorText(factor) + " faster for now"
                                    : "Tap Boost to print faster for a while");
  });
  Image& track = kit::MakePanel(holder, "GaugeTrack", kit::Place::At({0.5f, 0}, {180, 28}, {0, 222}),
                                kit::color::kNavyDeep, 14);
  Image& fill = kit::MakePanel(track.Owner(), "Gauge", kit::Place::Fill(5), kit::color::kGem, 9);
  fill.fillAmount = 0.0f;
  booster.speedImage = &fill;
  // The factor itself under the gauge: what the taps give, "×1.3".
  Image& pill =
      kit::MakePanel(holder, "Factor", kit::Place::At({0.5f, 1}, {130, 44}), kit::color::kNavyDeep, 22);
  holder.AddComponent<BoostFactorLabel>().Label =
      &kit::MakeText(pill.Owner(), "Text", kit::Place::Fill(), BoostFactorLabel::FactorText(1.0f),
                     kit::kSmallSize, kit::color::kGem, TextAlign::Center, true);
  return booster;
}

nlohmann::json PrintersState(const Scene&) {
  nlohmann::json printers = nlohmann::json::array();
  if (!GameManager::Instance) return printers;
  for (const SceneObject* root : GameManager::Instance->SpawnedPrinters) {
    const SceneObject* head = root->Child(1);
    const PrinterController* c = head ? head->GetComponent<PrinterController>() : nullptr;
    if (!c) continue;
    printers.push_back({{"x", root->WorldPosition().x},
                        {"object", c->CurrentObjectRef ? c->CurrentObjectRef->ObjectName : ""},
                        {"isBuilding", c->isBuilding},
                        {"waiting", c->waiting},
                        {"printed", c->currentPrintedObjects}});
  }
  return printers;
}

constexpr float kMovingSpeed = 0.05f;

BoxController* CrateOf(const SceneObject* printerRoot) {
  const SceneObject* box = printerRoot->Child(2);
  return box ? box->GetComponent<BoxController>() : nullptr;
}

// The finished objects that have come to rest: how many lie in a crate and how many do not
// (those are lost to the eye), and the highest centre above a crate's floor among those that
// have landed in one.
nlohmann::json CratesState(const Scene& scene) {
  if (!GameManager::Instance) return nullptr;
  const auto& printers = GameManager::Instance->SpawnedPrinters;
  int inside = 0, outside = 0;
  float highest = 0.0f;
  for (const CompletedObjectController* object : scene.FindObjectsOfType<CompletedObjectController>()) {
    const SceneObject& owner = object->Owner();
    const RigidBody* body = owner.GetComponent<RigidBody>();
    // Carried, falling or still rolling: where it ends is yet to come.
    if (!body || glm::length(body->GetVelocity()) > kMovingSpeed) continue;
    const MeshRenderer* renderer = owner.GetComponent<MeshRenderer>();
    const Vec3 centre =
        Vec3(owner.WorldMatrix() * Vec4(renderer ? renderer->GetMeshBounds().center : Vec3(0), 1));
    const bool in = std::any_of(printers.begin(), printers.end(), [&](const SceneObject* root) {
      return PrinterModel::InCrate(*root, centre);
    });
    (in ? inside : outside) += 1;
    const bool landed = std::any_of(printers.begin(), printers.end(), [&](const SceneObject* root) {
      const BoxController* crate = CrateOf(root);
      return crate && crate->Holds(owner);
    });
    if (in && landed) highest = std::max(highest, centre.y - PrinterModel::kFloorTop);
  }
  return {{"inCrates", inside}, {"outside", outside}, {"highestCentre", highest}};
}

nlohmann::json BoostState(const Scene& scene) {
  const SpeedBoosterButtonManager* b = SpeedBoosterButtonManager::Instance;
  if (!b) return nullptr;
  const auto* label = scene.FindObjectOfType<BoostFactorLabel>();
  return {{"currentSpeed", b->currentSpeed},
          {"fill", b->speedImage ? b->speedImage->fillAmount : 0.0f},
          {"factorText", label && label->Label ? label->Label->text : ""}};
}

// [SECTION] Taps on the workshop

// What a tap on a printer or its crate shows, boxes in the printer root's coordinates (x along
// the row, y up): the printer with its bench and spool, and the crate on the floor beside it.
struct PickBox {
  Vec3 low, high;
};
constexpr PickBox kPrinterBox{{PrinterModel::kPrinterX - 0.9f, PrinterModel::kFloorTop, -0.8f},
                              {PrinterModel::kPrinterX + 0.9f, 2.9f, 0.8f}};
constexpr PickBox kCrateBox{{PrinterModel::kBoxX - 0.56f, PrinterModel::kFloorTop, -0.65f},
                            {PrinterModel::kBoxX + 0.56f, PrinterModel::kFloorTop + PrinterModel::kBoxWallHeight, 0.65f}};

// Whether a box of a printer's slot covers the screen point: the screen rectangle its corners
// span, which is what the eye takes for the object.
bool Covers(const Camera& camera, const SceneObject& root, const PickBox& box, Vec2 screen, Vec2 point) {
  Vec2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 local((corner & 1) ? box.high.x : box.low.x, (corner & 2) ? box.high.y : box.low.y,
                     (corner & 4) ? box.high.z : box.low.z);
    Vec2 at;
    if (!camera.WorldToScreenPoint(root.WorldPosition() + local, screen, at)) return false;
    low = glm::min(low, at);
    high = glm::max(high, at);
  }
  return point.x >= low.x && point.x <= high.x && point.y >= low.y && point.y <= high.y;
}

int LevelOf(const GameManager& game, std::string_view upgrade) {
  const auto* item = game.GetPrinterUpgradeByName(upgrade);
  return item ? item->CurrentLevel : 0;
}

std::string PrinterAnswer(const GameManager& game, const PrinterController& printer, size_t index) {
  const std::string name = fmt::format("Printer {}", index + 1);
  const std::string object = printer.CurrentObjectRef ? printer.CurrentObjectRef->ObjectName : "nothing";
  if (printer.isBuilding && printer.PrinterAxesObjects.ZAxisObject) {
    const float span = printer.objectHeight - printer.MinAxisPos.z;
    const float done = span > 0.0f ? (printer.PrinterAxesObjects.ZAxisObject->transform.localPosition.z -
                                      printer.MinAxisPos.z) / span
                                   : 0.0f;
    const int percent = static_cast<int>(std::clamp(done, 0.0f, 1.0f) * 100.0f);
    return fmt::format("{}: {} {}% printed, {} left on the spool", name, object, percent,
                       std::max(game.GetCurrentFilamentCapacity() - printer.currentPrintedObjects, 0));
  }
  if (printer.waiting && printer.currentPrintedObjects >= game.GetCurrentFilamentCapacity())
    return name + ": refilling its spool";
  if (printer.waiting) return fmt::format("{}: a finished {} on its way", name, object);
  return fmt::format("{}: starting the next {}", name, object);
}

std::string CrateAnswer(const GameManager& game, const PrinterController& printer, size_t index) {
  if (!printer.CurrentObjectRef) return fmt::format("Crate {}", index + 1);
  const double income = game.GetIncomeFactorAtLevel(LevelOf(game, upgrade_names::kProfit));
  const double each = CompletedObjectController::SaleAmount(printer.CurrentObjectRef->ObjectPrice, income,
                                                            LevelOf(game, upgrade_names::kFilamentType));
  return fmt::format("Crate {}: each {} sells for ${}", index + 1, printer.CurrentObjectRef->ObjectName,
                     NumberSystem::OutputTwoNumbers(each));
}

// A tap over the 3D view: a printer tells what it prints and how far it is, a crate what its
// objects sell for, the rest of the workshop how to look along the row.
bool AnswerWorkshopTap(const Scene& scene, const UnansweredTap& tap) {
  if (tap.target || !GameManager::Instance) return false;
  const GameManager& game = *GameManager::Instance;
  const SceneObject* eye = scene.Find("Main Camera");
  const Camera* camera = eye ? eye->GetComponent<Camera>() : nullptr;
  if (!camera) return false;
  const Vec2 screen = scene.GetInput().screenSize;
  const auto& printers = game.SpawnedPrinters;
  for (size_t i = 0; i < printers.size(); ++i) {
    const SceneObject* head = printers[i]->Child(1);
    const PrinterController* printer = head ? head->GetComponent<PrinterController>() : nullptr;
    if (!printer) continue;
    if (Covers(*camera, *printers[i], kCrateBox, screen, tap.position)) {
      Toast::Say(scene, CrateAnswer(game, *printer, i));
      return true;
    }
    if (Covers(*camera, *printers[i], kPrinterBox, screen, tap.position)) {
      Toast::Say(scene, PrinterAnswer(game, *printer, i));
      return true;
    }
  }
  Toast::Say(scene, printers.size() > 1 ? "Drag sideways to look along the row"
                                        : "Tap the printer to see what it prints");
  return true;
}

}  // namespace

void BuildPrinting(BuildContext& ctx) {
  const PrinterLook look = ReadLook(ctx.config["printer"]);
  BuildBooster(ctx);
  ctx.AddState("boost", BoostState);
  if (const auto quiet = ctx.named.find("QuietTaps"); quiet != ctx.named.end())
    if (QuietTaps* taps = quiet->second->GetComponent<QuietTaps>())
      taps->AddAnswer([&scene = ctx.scene](const UnansweredTap& tap) { return AnswerWorkshopTap(scene, tap); });

  const auto found = ctx.named.find("GameManager");
  GameManager* game = found == ctx.named.end() ? nullptr : found->second->GetComponent<GameManager>();
  if (!game) return;
  BuildCatalogueObjects(ctx, *game);
  auto model = std::make_shared<const PrinterModel>(look);
  game->PrinterPrefab = {"Printer", [model](SceneObject& root) { model->Build(root); }};
  // Registered after the core build's own "printers", so this fuller form wins.
  ctx.AddState("printers", PrintersState);
  ctx.AddState("crates", CratesState);
}

}  // namespace sh

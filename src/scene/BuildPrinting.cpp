// The printing line: the catalogue's shapes as printing objects, finished objects and icons;
// the printer template; the boost button; and their parts of the state dump.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "core/GameManager.h"
#include "platform/physics/Colliders.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/Widgets.h"
#include "printing/BoostFactorLabel.h"
#include "printing/CompletedObjectController.h"
#include "printing/PrinterController.h"
#include "printing/PrinterModel.h"
#include "printing/ShapeMeshes.h"
#include "printing/SpeedBoosterButtonManager.h"
#include "scene/BuildContext.h"
#include "scene/UiKit.h"

namespace sh {
namespace {

// A finished object's collider: the mesh's extreme points in this many directions span a
// hull close to the real one, small enough for the physics to stay cheap.
constexpr int kHullDirections = 32;

std::vector<Vec3> HullPoints(const Mesh& mesh) {
  std::vector<Vec3> points;
  const float golden = std::numbers::pi_v<float> * (3.0f - std::sqrt(5.0f));
  for (int i = 0; i < kHullDirections; ++i) {
    const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / kHullDirections;
    const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
    const Vec3 dir(r * std::cos(golden * i), y, r * std::sin(golden * i));
    const auto best =
        std::max_element(mesh.positions.begin(), mesh.positions.end(),
                         [&](const Vec3& a, const Vec3& b) { return glm::dot(a, dir) < glm::dot(b, dir); });
    if (best == mesh.positions.end()) break;
    if (std::find(points.begin(), points.end(), *best) == points.end()) points.push_back(*best);
  }
  return points;
}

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

ObjectTemplate FinishedTemplate(const std::string& name, MeshPtr mesh) {
  auto hull = std::make_shared<const std::vector<Vec3>>(HullPoints(*mesh));
  return {name, [mesh, hull](SceneObject& root) {
            root.AddComponent<MeshRenderer>(mesh, Material(ShaderKind::Lit));
            root.AddComponent<ConvexCollider>(*hull);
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

nlohmann::json BoostState(const Scene& scene) {
  const SpeedBoosterButtonManager* b = SpeedBoosterButtonManager::Instance;
  if (!b) return nullptr;
  const auto* label = scene.FindObjectOfType<BoostFactorLabel>();
  return {{"currentSpeed", b->currentSpeed},
          {"fill", b->speedImage ? b->speedImage->fillAmount : 0.0f},
          {"factorText", label && label->Label ? label->Label->text : ""}};
}

}  // namespace

void BuildPrinting(BuildContext& ctx) {
  const PrinterLook look = ReadLook(ctx.config["printer"]);
  BuildBooster(ctx);
  ctx.AddState("boost", BoostState);

  const auto found = ctx.named.find("GameManager");
  GameManager* game = found == ctx.named.end() ? nullptr : found->second->GetComponent<GameManager>();
  if (!game) return;
  BuildCatalogueObjects(ctx, *game);
  auto model = std::make_shared<const PrinterModel>(look);
  game->PrinterPrefab = {"Printer", [model](SceneObject& root) { model->Build(root); }};
  // Registered after the core build's own "printers", so this fuller form wins.
  ctx.AddState("printers", PrintersState);
}

}  // namespace sh

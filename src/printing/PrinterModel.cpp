/*
 * Builds a printer's slot: bench, frame, moving head, spool, shelf and collection crate. The
 * constructor merges boxes, cylinders and lathed shapes into one set of meshes; Build then hangs
 * them under a root object, coloured by the look, and can do so for several roots with the same
 * meshes. Geometry is authored y up, while the PrinterController works in a frame with z up, so
 * the head's objects are turned once into that frame and their models turned back. Build ends by
 * handing the controller its axes, drop point, filament and crate.
 */
#include "printing/PrinterModel.h"

#include <glm/gtc/matrix_transform.hpp>
#include <numbers>
#include <utility>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/physics/Colliders.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/RenderComponents.h"
#include "printing/BoxController.h"
#include "printing/PrinterController.h"

namespace sh {
namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;

// Colours of parts that never change with the theme: what they are made of.
const Color kDark = Rgba(32, 35, 40);
const Color kAluminium = Rgba(200, 204, 208);
const Color kBrass = Rgba(209, 164, 60);

// The frame of the controller has z up; this turns a child back so its geometry is authored
// like the rest of the printer, y up and z towards the viewer.
const Quat kZUp = glm::angleAxis(-kHalfPi, Vec3(1, 0, 0));
// The inverse of kZUp: it takes a model's y to the controller's z, so the two cancel out.
const Quat kYUp = glm::angleAxis(kHalfPi, Vec3(1, 0, 0));
// Turns a mesh built around y (cylinders, rings) to face the viewer.
const Mat4 kFacing = glm::rotate(Mat4(1.0f), kHalfPi, Vec3(1, 0, 0));

// Frame and box dimensions in the slot.
constexpr float kPostX = 0.78f;  // from the printer's centre
constexpr float kPostZ = 0.70f;
// Centre height of the top beams, which is also where the posts end.
constexpr float kFrameTop = 2.06f;
constexpr float kSpoolY = 2.48f;
constexpr float kSpoolZ = -0.5f;
constexpr float kShelfY = 1.75f;
constexpr float kShelfZ = -2.32f;
// The inside size comes from the class, so the visible walls, the collider, the trigger and
// InCrate agree on it.
constexpr float kBoxWidth = PrinterModel::kBoxWidth;  // inside
constexpr float kBoxDepth = PrinterModel::kBoxDepth;
constexpr float kWall = 0.04f;
constexpr float kWallHeight = PrinterModel::kBoxWallHeight;
// The bench stands under the printer only; the crate has the rest of the slot.
constexpr float kBenchLeft = -1.45f;
// In the slot's coordinates, unlike the frame, which is authored around the printer's centre and
// moved by kPrinterX in Build.
constexpr float kBenchRight = 0.38f;

// Collects meshes with their placements and merges them into one mesh, so a part made of many
// shapes needs a single renderer and has a single colour.
class MeshSet {
 public:
  // The turn is applied first, about the mesh's own origin, and the move second, so `at` is never
  // rotated.
  MeshSet& Add(Mesh mesh, Vec3 at, const Mat4& turn = Mat4(1.0f)) {
    items_.push_back({std::move(mesh), glm::translate(Mat4(1.0f), at) * turn});
    return *this;
  }
  MeshSet& Box(Vec3 size, Vec3 at) { return Add(MeshBuilder::Box(size), at); }
  // A cylinder of `length` whose axis runs along z, centred on `at`.
  MeshSet& Axle(float radius, float length, Vec3 at, int segments = 24) {
    // kFacing lays the cylinder's y axis along z, starting at 0, so it is moved back by half its
    // length: a length of 0.22 around 0 spans -0.11 to 0.11.
    return Add(MeshBuilder::Cylinder(radius, length, segments), at - Vec3(0, 0, length * 0.5f), kFacing);
  }
  MeshPtr Build(const char* name) const {
    std::vector<MeshPart> parts;
    // The parts only point at the meshes in items_, which therefore must not change before Merge
    // is done.
    for (const auto& [mesh, transform] : items_) parts.push_back({&mesh, transform});
    Mesh merged = MeshBuilder::Merge(parts);
    merged.name = name;
    return std::make_shared<const Mesh>(std::move(merged));
  }

 private:
  std::vector<std::pair<Mesh, Mat4>> items_;
};

SceneObject& Child(SceneObject& parent, const char* name, Vec3 at = Vec3(0.0f),
                   Quat turn = Quat(1, 0, 0, 0)) {
  SceneObject& o = parent.GetScene().CreateObject(name, &parent);
  o.transform.localPosition = at;
  o.transform.localRotation = turn;
  return o;
}

// The mesh is shared between parts, but each part gets its own material and so its own colour.
SceneObject& Part(SceneObject& parent, const char* name, const MeshPtr& mesh, Color color,
                  Vec3 at = Vec3(0.0f)) {
  SceneObject& o = Child(parent, name, at);
  o.AddComponent<MeshRenderer>(mesh, Material(ShaderKind::Lit, color));
  return o;
}

}  // namespace

// Geometry only; the colours come from the look when Build makes the parts.
struct PrinterModel::Meshes {
  MeshPtr frame, brackets, bedCarrier, bedSheet, bench, benchLegs, screen, knob, holder;
  MeshPtr zRails, zSliders, yRail, yBlocks, carriage, fan, heatsink, heatBlock, nozzle;
  MeshPtr reel, filament, shelf, spare, spareHubs;
  MeshPtr boxFloor, boxSide, boxBack, boxFront, boxPosts;
};

namespace {

void BuildBodyMeshes(PrinterModel::Meshes& m) {
  MeshSet frame;
  frame.Box({1.66f, 0.12f, 1.5f}, {0, 0.06f, 0});
  // Posts run from the middle of the 0.12 base plate to the centre of the top beams: 2.06 - 0.06
  // gives 2.0, centred at 1.06.
  const float postHeight = kFrameTop - 0.06f;
  for (const float x : {-kPostX, kPostX})
    for (const float z : {-kPostZ, kPostZ})
      frame.Box({0.07f, postHeight, 0.07f}, {x, 0.06f + postHeight * 0.5f, z});
  for (const float z : {-kPostZ, kPostZ}) frame.Box({2 * kPostX, 0.07f, 0.07f}, {0, kFrameTop, z});
  for (const float x : {-kPostX, kPostX}) frame.Box({0.07f, 0.07f, 2 * kPostZ}, {x, kFrameTop, 0});
  m.frame = frame.Build("printer frame");

  MeshSet brackets;
  for (const float x : {-kPostX, kPostX})
    for (const float z : {-kPostZ, kPostZ}) {
      // The corner blocks are thicker than the 0.07 posts and beams, so they enclose the joints
      // instead of sharing faces with them.
      brackets.Box({0.12f, 0.12f, 0.12f}, {x, kFrameTop, z});
      brackets.Box({0.11f, 0.06f, 0.11f}, {x, 0.15f, z});
    }
  m.brackets = brackets.Build("frame corners");

  m.bedCarrier = MeshSet()
                     .Box({1.36f, 0.04f, 1.24f}, {0, PrinterModel::kBedTop - 0.055f, 0})
                     .Box({0.2f, 0.06f, 0.2f}, {0, PrinterModel::kBedTop - 0.1f, 0})
                     .Build("bed carrier");
  // The sheet is 0.03 thick and centred 0.015 below kBedTop, so its upper face lies exactly at
  // kBedTop, the height Build matches to the controller's kBedHeight.
  m.bedSheet = MeshSet().Box({1.3f, 0.03f, 1.2f}, {0, PrinterModel::kBedTop - 0.015f, 0}).Build("bed sheet");
  m.screen = MeshSet().Box({0.38f, 0.075f, 0.02f}, {0.34f, 0.06f, 0.755f}).Build("display");
  m.knob = MeshSet().Axle(0.035f, 0.05f, {0.66f, 0.06f, 0.76f}).Build("knob");
  // The upright fills the 0.42 between the top beams and the spool's axle. The axle spans z from
  // -0.76 to -0.30, so it passes through the upright at -0.70 and carries the reel in front of it.
  m.holder = MeshSet()
                 .Box({0.06f, kSpoolY - kFrameTop, 0.06f}, {0, (kSpoolY + kFrameTop) * 0.5f, -kPostZ})
                 .Axle(0.028f, 0.46f, {0, kSpoolY, kSpoolZ - 0.03f})
                 .Build("spool holder");

  MeshSet bench;
  const float benchWidth = kBenchRight - kBenchLeft;
  const float benchX = (kBenchRight + kBenchLeft) * 0.5f;
  // What remains between the floor and the underside of the 0.08 thick top, so a change of
  // kBenchTop or kFloorTop stretches the legs.
  const float legHeight = PrinterModel::kBenchTop - 0.08f - PrinterModel::kFloorTop;
  bench.Box({benchWidth, 0.08f, 1.6f}, {benchX, PrinterModel::kBenchTop - 0.04f, 0});
  bench.Box({benchWidth - 0.04f, 0.1f, 0.04f}, {benchX, PrinterModel::kBenchTop - 0.13f, 0.76f});
  m.bench = bench.Build("workbench top");
  MeshSet legs;
  for (const float x : {kBenchLeft + 0.06f, kBenchRight - 0.06f})
    for (const float z : {-0.72f, 0.72f})
      legs.Box({0.08f, legHeight, 0.08f}, {x, PrinterModel::kFloorTop + legHeight * 0.5f, z});
  legs.Box({benchWidth - 0.2f, 0.04f, 0.05f}, {benchX, PrinterModel::kFloorTop + 0.2f, -0.72f});
  m.benchLegs = legs.Build("workbench legs");
}

void BuildHeadMeshes(PrinterModel::Meshes& m) {
  // Offsets from the z axis's origin, whose height is the nozzle tip plus kNozzleDrop.
  constexpr float kRailY = 0.27f;
  MeshSet zRails;
  // The rails and sliders hang under the z axis object and travel with it; the sliders sit at the
  // post positions and, at 0.13, surround the 0.07 posts.
  for (const float x : {-0.7f, 0.7f}) zRails.Box({0.05f, 0.05f, 2 * kPostZ - 0.06f}, {x, kRailY, 0});
  m.zRails = zRails.Build("gantry rails");
  MeshSet zSliders;
  for (const float x : {-kPostX, kPostX})
    for (const float z : {-kPostZ, kPostZ}) zSliders.Box({0.13f, 0.12f, 0.13f}, {x, kRailY, z});
  m.zSliders = zSliders.Build("gantry sliders");

  // This bar moves with the y axis object and the carriage slides along it. Its ends at 0.68 from
  // the centre lie inside the blocks, which reach in to 0.65.
  m.yRail = MeshSet().Box({1.36f, 0.045f, 0.05f}, {0, kRailY, 0}).Build("x rail");
  m.yBlocks = MeshSet()
                  .Box({0.1f, 0.09f, 0.12f}, {-0.7f, kRailY, 0})
                  .Box({0.1f, 0.09f, 0.12f}, {0.7f, kRailY, 0})
                  .Build("x rail ends");

  m.carriage = MeshSet()
                   .Box({0.22f, 0.2f, 0.15f}, {0, kRailY, 0})
                   .Box({0.05f, 0.12f, 0.06f}, {0.1f, 0.1f, 0.03f})
                   .Box({0.06f, 0.025f, 0.07f}, {0.1f, 0.03f, 0.03f})
                   .Build("carriage");
  m.fan = MeshSet().Axle(0.062f, 0.02f, {0, kRailY - 0.01f, 0.085f}).Build("fan");
  // A profile of radius and height for the lathe: five fins of radius 0.045 on a core of 0.022,
  // one every 0.034. Each ends 0.022 above its start, which leaves a groove of 0.012 before the
  // next.
  std::vector<Vec2> fins;
  for (int i = 0; i < 5; ++i) {
    const float y = 0.0f + 0.034f * static_cast<float>(i);
    fins.insert(fins.end(), {{0.022f, y}, {0.045f, y + 0.004f}, {0.045f, y + 0.018f}, {0.022f, y + 0.022f}});
  }
  m.heatsink = MeshSet()
                   .Add(MeshBuilder::Lathe(fins, 20), {0, 0, 0})
                   .Add(MeshBuilder::Cylinder(0.012f, 0.1f, 12), {0, -0.1f, 0})
                   .Build("heatsink");
  // Spans -0.145 to -0.095, so it meets the top of the nozzle below and overlaps the tube of the
  // heatsink above.
  m.heatBlock = MeshSet().Box({0.09f, 0.05f, 0.07f}, {0.01f, -0.12f, 0}).Build("heat block");
  // The first point is the tip, at -0.2. It has to match PrinterController::kNozzleDrop, because
  // the visible part of the object ends that far below the z axis; otherwise the object would grow
  // away from the nozzle.
  const std::vector<Vec2> nozzle = {{0.006f, -0.2f}, {0.02f, -0.175f}, {0.03f, -0.165f}, {0.03f, -0.145f}};
  m.nozzle = MeshSet().Add(MeshBuilder::Lathe(nozzle, 16), {0, 0, 0}).Build("nozzle");
}

void BuildSpoolMeshes(PrinterModel::Meshes& m) {
  MeshSet reel;
  reel.Axle(0.1f, 0.22f, {0, 0, 0});
  for (const float z : {-0.1f, 0.1f}) {
    reel.Add(MeshBuilder::Torus(0.33f, 0.022f, 40, 10), {0, 0, z}, kFacing);
    for (int i = 0; i < 3; ++i) {
      // Three spokes 120 degrees apart, the first pointing straight up.
      const float angle = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / 3.0f + kHalfPi;
      const Mat4 turn = glm::rotate(Mat4(1.0f), angle, Vec3(0, 0, 1));
      // The spoke is pushed out along x before it is turned about the hub. Being 0.23 long and
      // centred at 0.215, it reaches from the hub's radius of 0.1 to the rim's 0.33.
      reel.Add(MeshBuilder::Box({0.23f, 0.035f, 0.016f}), {0, 0, z},
               turn * glm::translate(Mat4(1.0f), Vec3(0.215f, 0, 0)));
    }
  }
  m.reel = reel.Build("spool reel");
  // Separate from the reel because the controller scales it as filament is used. It is centred on
  // its axle so that it shrinks evenly, and its width of 0.18 fits between the flanges at -0.1 and
  // 0.1.
  m.filament = MeshSet().Axle(0.3f, 0.18f, {0, 0, 0}, 40).Build("filament");
  // A shelf on the wall above the crate, with spare spools standing on it.
  const float shelfX = PrinterModel::kBoxX;
  m.shelf = MeshSet()
                .Box({1.0f, 0.04f, 0.34f}, {shelfX, kShelfY, kShelfZ})
                .Box({0.04f, 0.22f, 0.3f}, {shelfX - 0.4f, kShelfY - 0.13f, kShelfZ - 0.01f})
                .Box({0.04f, 0.22f, 0.3f}, {shelfX + 0.4f, kShelfY - 0.13f, kShelfZ - 0.01f})
                .Build("shelf");
  // Built around its own origin so that Build can place it twice, in two colours.
  m.spare = MeshSet().Axle(0.17f, 0.12f, {0, 0, 0}, 32).Build("spare spool");
  // Both hubs share a colour and so one mesh, with their places on the shelf built in. They are
  // 0.02 longer than the spools and show 0.01 on either side.
  m.spareHubs = MeshSet()
                    .Axle(0.06f, 0.14f, {shelfX - 0.2f, kShelfY + 0.19f, kShelfZ}, 16)
                    .Axle(0.06f, 0.14f, {shelfX + 0.2f, kShelfY + 0.19f, kShelfZ}, 16)
                    .Build("spare spool hubs");
}

// The box is a crate as tall as an object: stacked objects stay inside, and its front is
// slatted so the camera sees them lying there. The front's collider is a whole wall.
void BuildBoxMeshes(PrinterModel::Meshes& m) {
  m.boxFloor =
      MeshSet().Box({kBoxWidth + 2 * kWall, kWall, kBoxDepth + 2 * kWall}, {0, 0, 0}).Build("crate floor");
  // The sides run the full outer depth and the back only the inner width, so the walls meet at the
  // corners without overlapping.
  m.boxSide = MeshSet().Box({kWall, kWallHeight, kBoxDepth + 2 * kWall}, {0, 0, 0}).Build("crate side");
  m.boxBack = MeshSet().Box({kBoxWidth, kWallHeight, kWall}, {0, 0, 0}).Build("crate back");
  MeshSet front;
  const float bottom = -kWallHeight * 0.5f;
  // Each pair is a slat's lower edge above the foot of the wall and its height. The second covers
  // 0.62 to 0.74, and the last ends exactly at kWallHeight. Offsets start from `bottom` because
  // the mesh is centred like the back wall.
  for (const auto& [y, height] :
       {std::pair{0.0f, 0.34f}, {0.62f, 0.12f}, {1.12f, 0.12f}, {kWallHeight - 0.14f, 0.14f}})
    front.Box({kBoxWidth, height, kWall}, {0, bottom + y + height * 0.5f, 0});
  m.boxFront = front.Build("crate slats");
  MeshSet posts;
  // The posts are built in the crate's own coordinates, floor thickness included, so BuildBox adds
  // them without an offset.
  for (const float x : {-1.0f, 1.0f})
    for (const float z : {-1.0f, 1.0f})
      posts.Box({0.07f, kWallHeight + 0.02f, 0.07f},
                {x * (kBoxWidth * 0.5f + kWall * 0.5f), kWall + kWallHeight * 0.5f,
                 z * (kBoxDepth * 0.5f + kWall * 0.5f)});
  m.boxPosts = posts.Build("crate posts");
}

// The crate's collider: thick walls that rise well above the drop point, so an object can
// neither tunnel through a slat in one step nor tumble over the rim, and a floor whose top is
// the visible floor's.
constexpr float kShellThickness = 0.5f;
constexpr float kShellTop = PrinterModel::kCrateColliderTop;

std::vector<CompoundBoxCollider::Box> CrateShell() {
  // The walls grow outward from the inner faces at hx and hz, so their thickness takes no room
  // from the crate. The floor's centre lies half a thickness below kWall: 0.04 - 0.25 gives -0.21,
  // with its top at 0.04.
  const float hx = kBoxWidth * 0.5f, hz = kBoxDepth * 0.5f, t = kShellThickness, top = kShellTop;
  return {
      {{2 * (hx + t), t, 2 * (hz + t)}, {0, kWall - t * 0.5f, 0}},
      {{t, top, 2 * (hz + t)}, {-hx - t * 0.5f, top * 0.5f, 0}},
      {{t, top, 2 * (hz + t)}, {hx + t * 0.5f, top * 0.5f, 0}},
      {{2 * hx, top, t}, {0, top * 0.5f, -hz - t * 0.5f}},
      {{2 * hx, top, t}, {0, top * 0.5f, hz + t * 0.5f}},
  };
}

// The crate's origin is on the ground in the middle of the box, and the heights below count from
// there. The controller is returned so that Build can hand it to the printer.
BoxController& BuildBox(SceneObject& root, const PrinterModel::Meshes& m, const PrinterLook& look) {
  SceneObject& box = Child(root, "Box", {PrinterModel::kBoxX, PrinterModel::kFloorTop, 0});
  // The trigger fills the inside from the floor to just under the drop point: a dropped object
  // counts a moment after it is let go. (A carried object has no body yet and so passes
  // through it unnoticed.)
  const float triggerTop =
      PrinterModel::kDropHeight - PrinterModel::kTriggerBelowDrop - PrinterModel::kFloorTop;
  // Reaches from kWall to triggerTop: for a triggerTop of 2.0 the height is 1.96 and the centre
  // 1.02. It is 0.01 narrower than the inside on each side.
  auto& trigger =
      box.AddComponent<BoxCollider>(Vec3(kBoxWidth - 0.02f, triggerTop - kWall, kBoxDepth - 0.02f),
                                    Vec3(0, (triggerTop + kWall) * 0.5f, 0));
  // Lets objects enter the volume instead of resting on it; landing is then reported to the
  // BoxController on the same object.
  trigger.isTrigger = true;
  auto& controller = box.AddComponent<BoxController>();
  const Color dark = look.box * Color(0.72f, 0.72f, 0.72f, 1.0f);
  const float sideX = kBoxWidth * 0.5f + kWall * 0.5f;
  const float sideZ = kBoxDepth * 0.5f + kWall * 0.5f;
  // The walls stand on the floor plate, so their centre is half a wall above kWall.
  const float wallY = kWall + kWallHeight * 0.5f;
  Part(box, "Floor", m.boxFloor, dark, {0, kWall * 0.5f, 0});
  Part(box, "Left", m.boxSide, look.box, {-sideX, wallY, 0});
  Part(box, "Right", m.boxSide, look.box, {sideX, wallY, 0});
  Part(box, "Back", m.boxBack, look.box, {0, wallY, -sideZ});
  Part(box, "Front", m.boxFront, look.box, {0, wallY, sideZ});
  Part(box, "Posts", m.boxPosts, dark);
  // The solid walls get a child of their own, apart from the trigger on the box.
  Child(box, "Shell").AddComponent<CompoundBoxCollider>(CrateShell());
  return controller;
}

}  // namespace

// Tests a point against the inside of the crate, borders included, up to the top of the collider
// and not just of the visible walls. Only the root's position is subtracted, so the root must be
// neither turned nor scaled.
bool PrinterModel::InCrate(const SceneObject& root, const Vec3& worldPoint) {
  const Vec3 p = worldPoint - root.WorldPosition() - Vec3(kBoxX, kFloorTop, 0);
  return std::abs(p.x) <= kBoxWidth * 0.5f && std::abs(p.z) <= kBoxDepth * 0.5f && p.y >= 0.0f &&
         p.y <= kCrateColliderTop;
}

// The four builders fill separate fields, so their order does not matter, but all must run before
// Build reads the meshes.
PrinterModel::PrinterModel(const PrinterLook& look) : look_(look) {
  auto meshes = std::make_shared<Meshes>();
  BuildBodyMeshes(*meshes);
  BuildHeadMeshes(*meshes);
  BuildSpoolMeshes(*meshes);
  BuildBoxMeshes(*meshes);
  meshes_ = std::move(meshes);
}

// Creates the objects under `root` and returns the controller, which belongs to the head object in
// the scene.
PrinterController& PrinterModel::Build(SceneObject& root) const {
  const Meshes& m = *meshes_;
  const Vec3 printer(kPrinterX, 0, 0);

  SceneObject& body = Child(root, "Body");
  Part(body, "Bench", m.bench, look_.bench);
  Part(body, "BenchLegs", m.benchLegs, look_.benchLegs);
  Part(body, "Frame", m.frame, look_.frame, printer);
  Part(body, "Corners", m.brackets, look_.accent, printer);
  Part(body, "BedCarrier", m.bedCarrier, look_.metal, printer);
  Part(body, "Bed", m.bedSheet, look_.bed, printer);
  Part(body, "Display", m.screen, look_.screen, printer);
  Part(body, "Knob", m.knob, look_.accent, printer);
  Part(body, "SpoolHolder", m.holder, look_.frame, printer);
  Part(body, "Shelf", m.shelf, look_.bench);
  // 0.19 is half the 0.04 board plus the spool's radius of 0.17, so the spool stands on the shelf.
  Part(body, "SpareA", m.spare, look_.spareA, {kBoxX - 0.2f, kShelfY + 0.19f, kShelfZ});
  Part(body, "SpareB", m.spare, look_.spareB, {kBoxX + 0.2f, kShelfY + 0.19f, kShelfZ});
  Part(body, "SpareHubs", m.spareHubs, look_.reel);

  // The controller's frame: z up, y into the scene. The bed top is at its z = kBedHeight.
  SceneObject& head =
      Child(root, "Printer", printer + Vec3(0, kBedTop - PrinterController::kBedHeight, 0), kZUp);
  // The axes are nested, y in z and x in y, so each carries the ones below it. An axis sits in a
  // frame object of its own because the controller overwrites its whole local position. z starts
  // at maxAxisZ, where the controller's first leg begins.
  SceneObject& z = Child(Child(head, "ZFrame"), "ZAxis", {0, 0, look_.maxAxisZ});
  SceneObject& zModel = Child(z, "Model", Vec3(0.0f), kYUp);
  Part(zModel, "Rails", m.zRails, look_.metal);
  Part(zModel, "Sliders", m.zSliders, look_.accent);
  SceneObject& y = Child(Child(z, "YFrame"), "YAxis");
  SceneObject& yModel = Child(y, "Model", Vec3(0.0f), kYUp);
  Part(yModel, "Rail", m.yRail, look_.metal);
  Part(yModel, "Ends", m.yBlocks, look_.accent);
  SceneObject& x = Child(Child(y, "XFrame"), "XAxis");
  SceneObject& xModel = Child(x, "Model", Vec3(0.0f), kYUp);
  Part(xModel, "Carriage", m.carriage, look_.accent);
  Part(xModel, "Fan", m.fan, kDark);
  Part(xModel, "Heatsink", m.heatsink, look_.metal);
  Part(xModel, "HeatBlock", m.heatBlock, kAluminium);
  Part(xModel, "Nozzle", m.nozzle, kBrass);

  BoxController& crate = BuildBox(root, m, look_);

  SceneObject& spool = Child(root, "Spool", printer + Vec3(0, kSpoolY, kSpoolZ));
  Part(spool, "Reel", m.reel, look_.reel);
  // Only the filament is handed to the controller, so the reel keeps its size while the spool
  // empties.
  SceneObject& filament = Part(spool, "Filament", m.filament, look_.spool);

  SceneObject& drop = Child(root, "DropPoint", {kBoxX, kDropHeight, 0});

  // Added to the head because printing objects become children of the controller's owner and need
  // its z-up frame.
  auto& controller = head.AddComponent<PrinterController>();
  // minAxisZ and maxAxisZ must differ: the controller tells a print leg from a return leg by
  // comparing the start of the leg with them, and with equal values it would never begin a print.
  controller.MinAxisPos = Vec3(0, 0, look_.minAxisZ);
  controller.MaxAxisPos = Vec3(0, 0, look_.maxAxisZ);
  controller.PrinterAxesObjects = {&x, &y, &z};
  // Used for the first leg only; BeginPrint then takes the speed from GameManager.
  controller.PrintingSpeed = look_.printingSpeed;
  controller.DropObjectPoint = &drop;
  controller.FilamentObject = &filament;
  controller.Crate = &crate;
  return controller;
}

}  // namespace sh

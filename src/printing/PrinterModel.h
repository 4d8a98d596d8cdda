#pragma once
// The look and the moving rig of one printer in its 3-unit slot: a workbench, a frame with
// four posts and a top, a bed, a gantry that rises (z), an x rail that travels in depth (y),
// a carriage with the print head (x), a spool on top, and a collection crate on the floor
// beside the bench.
#include <memory>

#include "platform/engine/Math.h"
#include "platform/render/Mesh.h"

namespace sh {

class SceneObject;
class PrinterController;

struct PrinterLook {
  Color frame = Rgba(45, 49, 56);
  Color accent = Rgba(242, 140, 40);
  Color metal = Rgba(174, 182, 191);
  Color bed = Rgba(27, 29, 33);
  Color bench = Rgba(155, 107, 67);
  Color benchLegs = Rgba(110, 74, 46);
  Color box = Rgba(200, 155, 104);
  Color screen = Rgba(79, 195, 247);
  Color reel = Rgba(216, 219, 224);
  Color spool = Rgba(240, 240, 240);  // before the first object colours it
  // Spare spools on the wall shelf behind the crate: decoration only.
  Color spareA = Rgba(224, 88, 79);
  Color spareB = Rgba(74, 144, 217);
  // The controller's z axis: where a print starts, and where the return leg starts from.
  float minAxisZ = -0.48f;
  float maxAxisZ = 0.75f;
  float printingSpeed = 60.0f;  // the template's speed, used by a new printer's first descent
};

class PrinterModel {
 public:
  // Where the parts sit in the slot, in the root's coordinates (y up, z towards the viewer).
  static constexpr float kPrinterX = -0.5f;
  static constexpr float kBoxX = 0.93f;
  static constexpr float kBedTop = 0.2f;
  static constexpr float kDropHeight = 1.6f;
  // The crate's trigger volume ends this far under the drop point: a dropped object counts
  // as landed once it has fallen so far.
  static constexpr float kTriggerBelowDrop = 0.05f;
  static constexpr float kBenchTop = 0.0f;
  // The workshop floor, where the crate stands beside the bench.
  static constexpr float kFloorTop = -0.9f;
  // The crate's inside, and the height of its walls above the floor.
  static constexpr float kBoxWidth = 1.02f;
  static constexpr float kBoxDepth = 1.2f;
  static constexpr float kBoxWallHeight = 1.9f;
  static constexpr float kCrateColliderTop = kDropHeight - kFloorTop + 1.0f;

  // Whether a point lies in the crate of the printer whose root is `root`: within its walls,
  // from its floor up to the top of their colliders, well above the drop point.
  static bool InCrate(const SceneObject& root, const Vec3& worldPoint);

  // Builds the shared meshes once; every printer copy uses them.
  explicit PrinterModel(const PrinterLook& look);

  // Fills an empty printer root. Children: 0 "Body", 1 "Printer" (the controller, its frame
  // turned so that z points up), 2 "Box" (trigger volume and BoxController), 3 "Spool",
  // 4 "DropPoint".
  PrinterController& Build(SceneObject& root) const;

  // The shared meshes of every part (opaque outside the model).
  struct Meshes;

 private:
  PrinterLook look_;
  std::shared_ptr<const Meshes> meshes_;
};

}  // namespace sh

#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "printing/PrinterAxesObjects.h"

namespace sh {

class BoxController;
class SceneObject;
struct PrinterObject;

// One printer's printing cycle, advanced on the fixed tick: the z axis comes down, the head
// sweeps while the object is revealed from the bottom up, the finished copy is carried to the
// box, and the spool is refilled after a pause when it runs out.
//
// The controller's own frame has z pointing up: the printing object's mesh y runs along it.
class PrinterController : public Component {
 public:
  // Base printing time is divided by speed; the return leg always runs at this speed.
  static constexpr float kReturnSpeed = 60.0f;
  // A sweep leg lasts this many units of speed-scaled time.
  static constexpr float kSweepLegTime = 2.0f;
  // Where a fresh printing object's lowest point sits on the controller's z, and a clip
  // height below it that hides the whole object.
  static constexpr float kBedHeight = -0.68f;
  static constexpr float kHiddenClip = -0.7f;
  // The object is shown up to this far below the z axis: the nozzle tip.
  static constexpr float kNozzleDrop = 0.2f;
  static constexpr double kRefillSeconds = 5.0;
  static constexpr float kDeliverySeconds = 1.0f;
  // A fresh printing object lets the printer go on after a delay drawn from this range.
  static constexpr float kResetDelayMin = 0.5f;
  static constexpr float kResetDelayMax = 2.0f;

  Vec3 MinAxisPos{0.0f};
  Vec3 MaxAxisPos{0.0f};
  Vec3 TempAxisPos{0.0f};
  Vec3 TempAxisPos2{0.0f};
  sh::PrinterAxesObjects PrinterAxesObjects;
  float PrintingSpeed = kReturnSpeed;
  const PrinterObject* CurrentObjectRef = nullptr;
  SceneObject* CurrentObject = nullptr;
  SceneObject* DropObjectPoint = nullptr;
  SceneObject* FilamentObject = nullptr;
  // The collection box under the drop point: it tells whether a dropped object still piles.
  BoxController* Crate = nullptr;

  bool waiting = false;
  int currentPrintedObjects = 0;
  float t = 0.0f;
  float xAxisTimer = 0.0f;
  float yAxisTimer = 0.0f;
  bool isBuilding = false;
  float objectHeight = 0.0f;
  float tempSpeed = 0.0f;

  // Replaces the printing object by a fresh, hidden copy of the catalogue entry `objectName`
  // and lets the printer go on 0.5 to 2 seconds later.
  void SpawnObject(const std::string& objectName);
  void ResetPrinter();
  void ChangePrintingSpeed();
  void ChangeObjectColor();
  const PrinterObject* GetCurrentObjectRef() const { return CurrentObjectRef; }
  Routine FillFilament();
  // Carries a finished copy of the object to the drop point, lets it fall, counts it
  // against the spool and prepares the next object.
  Routine MoveObjectToBoxAfterPrinting();

  void Start() override;
  void FixedUpdate() override;

 private:
  void AdvanceLeg(float dt, float printerTime);
  void EndLeg();
  void BeginPrint();
  void SetClip(float height);
};

}  // namespace sh

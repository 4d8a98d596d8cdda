/*
 * Runs a printer as a cycle of z legs. Each FixedUpdate either moves the current leg from
 * TempAxisPos to TempAxisPos2 (AdvanceLeg) or, once z equals the end value, picks the next one
 * (EndLeg): a print leg over the object's height, then a return leg from MaxAxisPos to MinAxisPos.
 * When a print leg ends, MoveObjectToBoxAfterPrinting delivers a copy while the return leg runs,
 * then calls SpawnObject. The waiting flag holds back the next print until ResetPrinter or
 * FillFilament clears it.
 */
#include "printing/PrinterController.h"

#include <algorithm>

#include "core/GameManager.h"
#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"
#include "platform/physics/Colliders.h"
#include "platform/render/RenderComponents.h"
#include "printing/BoxController.h"
#include "printing/CompletedObjectController.h"
#include "printing/SpeedBoosterButtonManager.h"
#include "shell/StatisticsManager.h"

namespace sh {
namespace {

// The end of a leg is found by exact equality with its end value, so p >= 1 must give
// exactly `to`, not `from + (to - from) * 1` with its rounding.
float Interpolate(float from, float to, float p) {
  p = std::clamp(p, 0.0f, 1.0f);
  if (p >= 1.0f) return to;
  return from + (to - from) * p;
}

Vec3 Interpolate(const Vec3& from, const Vec3& to, float p) {
  p = std::clamp(p, 0.0f, 1.0f);
  if (p >= 1.0f) return to;
  return from + (to - from) * p;
}

MeshRenderer* RendererOf(SceneObject* object) {
  return object ? object->GetComponentInChildren<MeshRenderer>() : nullptr;
}

Bounds MeshBoundsOf(SceneObject* object) {
  const MeshRenderer* renderer = RendererOf(object);
  return renderer ? renderer->GetMeshBounds() : Bounds{};
}

}  // namespace

// The first leg is a return leg; waiting then keeps z at its end until ResetPrinter.
void PrinterController::Start() {
  TempAxisPos = MaxAxisPos;
  TempAxisPos2 = MinAxisPos;
  waiting = true;
}

void PrinterController::SpawnObject(const std::string& objectName) {
  if (CurrentObject) GetScene().Destroy(*CurrentObject);
  CurrentObject = nullptr;
  CurrentObjectRef = GameManager::Instance->GetAvailableObjectByName(objectName);
  // Without an entry CurrentObject stays null, so FixedUpdate does nothing until a later
  // SpawnObject finds one.
  if (!CurrentObjectRef) {
    DebugLog::Log("No catalogue object named " + objectName);
    return;
  }
  SceneObject& object = GetScene().Instantiate(CurrentObjectRef->PrintingObjectPrefab);
  object.SetParent(&Owner(), true);
  CurrentObject = &object;
  const Bounds bounds = MeshBoundsOf(CurrentObject);
  // The mesh's lowest point is center.y - extents.y, and this puts it on the bed: with center 0.1
  // and extents 0.4 the origin goes to -0.38 and the bottom, 0.3 lower, to -0.68.
  object.transform.localPosition = Vec3(0, 0, kBedHeight - bounds.center.y + bounds.extents.y);
  SetClip(kHiddenClip);
  ChangeObjectColor();
  DebugLog::Log("Spawned object " + objectName);
  Invoke([this] { ResetPrinter(); }, GetScene().GetRandom().Range(kResetDelayMin, kResetDelayMax));
}

void PrinterController::ResetPrinter() {
  waiting = false;
  ChangePrintingSpeed();
}

void PrinterController::ChangePrintingSpeed() {
  // Outside a print the speed stays as it is, so a reset during the return leg does not change
  // that leg.
  if (isBuilding) PrintingSpeed = GameManager::Instance->GetPrintingSpeed();
}

void PrinterController::ChangeObjectColor() {
  const Color color = GameManager::Instance->GetCurrentObjectColor();
  if (MeshRenderer* spool = RendererOf(FilamentObject)) spool->GetMaterial().SetColor("_Color", color);
  if (MeshRenderer* printing = RendererOf(CurrentObject)) {
    printing->GetMaterial().SetColor("_InteriorColor", color);
    printing->GetMaterial().SetColor("_Color", color);
  }
}

void PrinterController::SetClip(float height) {
  if (MeshRenderer* printing = RendererOf(CurrentObject))
    printing->GetMaterial().SetFloat("_ClipOffset", height);
}

void PrinterController::FixedUpdate() {
  if (!CurrentObject) return;
  // Taken anew on each tick, so a change of the booster's factor acts in the middle of a leg.
  tempSpeed = PrintingSpeed * SpeedBoosterButtonManager::CurrentFactor();
  SceneObject* z = PrinterAxesObjects.ZAxisObject;
  if (!z || !PrinterAxesObjects.XAxisObject || !PrinterAxesObjects.YAxisObject) return;
  if (z->transform.localPosition.z != TempAxisPos2.z)
    AdvanceLeg(GetScene().FixedDeltaTime(), GameManager::Instance->GetPrinterTime());
  else
    EndLeg();
}

void PrinterController::AdvanceLeg(float dt, float printerTime) {
  SceneObject& x = *PrinterAxesObjects.XAxisObject;
  SceneObject& y = *PrinterAxesObjects.YAxisObject;
  SceneObject& z = *PrinterAxesObjects.ZAxisObject;
  t += dt * tempSpeed;
  // A leg takes printerTime units of scaled time: at a tempSpeed of 60, a printerTime of 120 lasts
  // 2 seconds.
  z.transform.localPosition = Vec3(0, 0, Interpolate(TempAxisPos.z, TempAxisPos2.z, t / printerTime));
  if (TempAxisPos.z != MinAxisPos.z) return;  // the return leg moves z alone

  xAxisTimer += dt * tempSpeed;
  yAxisTimer += dt * tempSpeed;
  x.transform.localPosition =
      Vec3(Interpolate(TempAxisPos.x, TempAxisPos2.x, xAxisTimer / kSweepLegTime), 0, 0);
  y.transform.localPosition =
      Vec3(0, Interpolate(TempAxisPos.y, TempAxisPos2.y, yAxisTimer / kSweepLegTime), 0);
  // The first sweep goes from the centre to one side, the later ones from side to side: for an end
  // value of 0.3, 0 to 0.3, then 0.3 to -0.3 and back.
  if (x.transform.localPosition.x == TempAxisPos2.x) {
    TempAxisPos.x = TempAxisPos2.x;
    TempAxisPos2.x = -TempAxisPos.x;
    xAxisTimer = 0;
  }
  if (y.transform.localPosition.y == TempAxisPos2.y) {
    TempAxisPos.y = TempAxisPos2.y;
    TempAxisPos2.y = -TempAxisPos.y;
    yAxisTimer = 0;
  }

  const float height = z.transform.localPosition.z;
  if (height >= objectHeight) {
    // Clearing isBuilding makes one print start one delivery. z is at its end value here, so the
    // next tick goes to EndLeg.
    if (isBuilding) {
      waiting = true;
      isBuilding = false;
      StartRoutine(MoveObjectToBoxAfterPrinting());
    }
    return;
  }
  isBuilding = true;
  SetClip(height - kNozzleDrop);
}

void PrinterController::EndLeg() {
  if (TempAxisPos.z == MinAxisPos.z) {
    TempAxisPos.z = MaxAxisPos.z;
    TempAxisPos2.z = MinAxisPos.z;
    PrintingSpeed = kReturnSpeed;
    t = 0;
    return;
  }
  if (TempAxisPos.z != MaxAxisPos.z || waiting) return;
  // True once the count has reached the capacity: 3 printed of 3 gives 3 < 4. Without waiting set,
  // the next tick would start another refill.
  if (GameManager::Instance->GetCurrentFilamentCapacity() < currentPrintedObjects + 1) {
    waiting = true;
    StartRoutine(FillFilament());
    return;
  }
  BeginPrint();
  t = 0;
}

void PrinterController::BeginPrint() {
  const Bounds bounds = MeshBoundsOf(CurrentObject);
  const Vec3 size = bounds.Size();
  TempAxisPos.z = MinAxisPos.z;
  TempAxisPos2.z = MinAxisPos.z + size.y;
  TempAxisPos.x = 0;
  TempAxisPos2.x = bounds.extents.x;
  TempAxisPos.y = 0;
  TempAxisPos2.y = bounds.extents.y;
  isBuilding = true;
  // Needs isBuilding set first; otherwise the print would keep the speed of the return leg.
  ChangePrintingSpeed();
  // The same sum as TempAxisPos2.z, so the exact end value that Interpolate returns passes the
  // height test in AdvanceLeg.
  objectHeight = MinAxisPos.z + size.y;
}

Routine PrinterController::FillFilament() {
  co_await WaitSeconds{kRefillSeconds};
  waiting = false;
  currentPrintedObjects = 0;
  if (FilamentObject) FilamentObject->transform.localScale = Vec3(1.0f);
}

Routine PrinterController::MoveObjectToBoxAfterPrinting() {
  Scene& scene = GetScene();
  GameManager& game = *GameManager::Instance;
  SceneObject& copy = scene.Instantiate(CurrentObjectRef->FinalObjectPrefab);
  if (StatisticsManager::Instance) StatisticsManager::Instance->RecordPrinted(CurrentObjectRef->ObjectName);
  // The box may sell the copy while it is still in the air (it can touch the trigger on the
  // way); after that only the spool and the next object are left to do.
  const FinishedObjectRef carried(copy);
  copy.SetWorldPosition(CurrentObject->WorldPosition());
  copy.SetWorldRotation(CurrentObject->WorldRotation());
  if (MeshRenderer* renderer = RendererOf(&copy))
    renderer->GetMaterial().SetColor("_Color", game.GetCurrentObjectColor());
  // The sale finds its price through this pointer and credits nothing without it.
  if (auto* completed = copy.GetComponent<CompletedObjectController>()) completed->printerParent = this;
  SetClip(kHiddenClip);

  float elapsed = 0.0f;
  const float duration = kDeliverySeconds;
  const Vec3 start = copy.WorldPosition();
  const Vec3 target = DropObjectPoint ? DropObjectPoint->WorldPosition() : start;
  while (elapsed < duration) {
    if (!carried.Get(scene)) break;
    copy.SetWorldPosition(Interpolate(start, target, elapsed / duration));
    elapsed += scene.DeltaTime();
    co_await NextFrame{};
  }
  if (carried.Get(scene)) {
    // The last step of the loop used an elapsed time below the duration, so the copy may still be
    // short of the target.
    copy.SetWorldPosition(target);
    // Upright as printed, straight down: an object that never turns or slides cannot wedge
    // itself between the walls or roll over the rim, and costs the physics almost nothing.
    // Once the crate holds its pile, later objects sink among the others.
    auto& body = copy.AddComponent<RigidBody>();
    body.freezeRotation = true;
    body.fallsStraight = true;
    body.collidesWithBodies = !Crate || Crate->PiledObjects() < BoxController::kPiledObjects;
  }

  currentPrintedObjects += 1;
  const float p =
      static_cast<float>(currentPrintedObjects) / static_cast<float>(game.GetCurrentFilamentCapacity());
  // With a capacity of 4 and 1 printed, p is 0.25 and the scale 0.75. The clamp keeps the scale at
  // 0 when the count exceeds the capacity. The filament's axle runs along z, so its width stays.
  const float f = Interpolate(1.0f, 0.0f, p);
  if (FilamentObject) FilamentObject->transform.localScale = Vec3(f, f, 1.0f);
  SpawnObject(game.GetCurrentObject());
}

}  // namespace sh

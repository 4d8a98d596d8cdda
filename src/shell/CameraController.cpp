#include "shell/CameraController.h"

#include <algorithm>

#include "core/GameManager.h"
#include "platform/engine/Scene.h"
#include "platform/ui/EventSystem.h"
#include "shell/WindowsManager.h"

namespace sh {

void CameraController::ChangeBounds() {
  int printers = 1;
  if (GameManager::Instance)
    if (const auto* upgrade = GameManager::Instance->GetPrinterUpgradeByName("Number Of Printers"))
      printers = upgrade->CurrentLevel;
  // A saved level below one would give an upper bound under the lower one; the row still
  // starts at x = 0, so the range never inverts.
  const float last = GameManager::kPrinterSpacing * static_cast<float>(printers - 1);
  BoundsX = {0.0f, std::max(0.0f, last)};
}

bool CameraController::MayPan() const {
  const WindowsManager* windows = WindowsManager::Instance;
  if (windows && (windows->IsAnyWindowOpen() || windows->IsClickingAnyButton())) return false;
  // A finger that went down on a button or is dragging a tile is working the interface,
  // not the view.
  EventSystem& events = GetScene().GetEventSystem();
  return !events.IsDragging() && !events.IsPointerOverUi();
}

void CameraController::Update() {
  const Input& input = GetScene().GetInput();
  if (input.touchCount < 1 || !MayPan()) return;
  const Touch& touch = input.GetTouch(0);
  if (touch.phase != TouchPhase::Moved) return;
  SceneObject& camera = Owner();
  const Vec3 right = camera.WorldRotation() * Vec3(1.0f, 0.0f, 0.0f);
  const float density = input.pixelsPerPoint > 0.0f ? input.pixelsPerPoint : 1.0f;
  Vec3 position = camera.WorldPosition() + right * (-kUnitsPerPixel * touch.deltaPosition.x / density);
  position.x = std::clamp(position.x, BoundsX[0], BoundsX[1]);
  camera.SetWorldPosition(position);
}

}  // namespace sh

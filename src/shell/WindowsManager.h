#pragma once
#include <vector>

#include "platform/engine/Component.h"

namespace sh {

class SceneObject;
class WindowObject;

// Shows one window at a time and queues the other requests first come, first served, with
// a shared background behind the shown window.
class WindowsManager : public Component {
 public:
  static WindowsManager* Instance;

  // Requested windows in request order; while one is shown it is the first entry.
  std::vector<WindowObject*> QueueWindows;
  WindowObject* CurrentOpenedWindow = nullptr;
  SceneObject* WindowBG = nullptr;
  // Set in the scene data only; while true the camera does not pan.
  bool IsClicking = false;

  void Awake() override;
  void OnDestroy() override;
  // The back key closes the shown window.
  void Update() override;

  // Queues `newWindow` unless it is already queued, and shows the first queued window if
  // none is shown.
  void OnWindowOpen(WindowObject* newWindow);
  // Hides the shown window and shows the one that has waited longest. Does nothing while no
  // window is shown.
  void OnWindowClose();
  bool IsAnyWindowOpen() const;
  bool IsClickingAnyButton() const { return IsClicking; }

  // A window going away leaves the queue; if it was shown, the background goes too.
  void Forget(WindowObject& window);
};

}  // namespace sh

#include "shell/WindowsManager.h"

#include <algorithm>

#include "platform/engine/Scene.h"
#include "shell/WindowObject.h"

namespace sh {

WindowsManager* WindowsManager::Instance = nullptr;

void WindowsManager::Awake() { Instance = this; }

void WindowsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void WindowsManager::Update() {
  if (GetScene().GetInput().backPressed && IsAnyWindowOpen()) OnWindowClose();
}

void WindowsManager::OnWindowOpen(WindowObject* newWindow) {
  if (!newWindow) return;
  if (std::find(QueueWindows.begin(), QueueWindows.end(), newWindow) == QueueWindows.end())
    QueueWindows.push_back(newWindow);
  if (IsAnyWindowOpen()) return;
  CurrentOpenedWindow = QueueWindows.front();
  CurrentOpenedWindow->Open();
  if (WindowBG) WindowBG->SetActive(true);
}

void WindowsManager::OnWindowClose() {
  // Our windows only close from inside a shown window; a stray request (the back key with
  // nothing open, a double tap landing after the close) must not touch the queue.
  if (!IsAnyWindowOpen()) return;
  const size_t queued = QueueWindows.size();
  CurrentOpenedWindow->Close();
  CurrentOpenedWindow = nullptr;
  QueueWindows.erase(QueueWindows.begin());
  if (WindowBG) WindowBG->SetActive(false);
  if (queued >= 2) OnWindowOpen(QueueWindows.front());
}

bool WindowsManager::IsAnyWindowOpen() const { return CurrentOpenedWindow != nullptr; }

void WindowsManager::Forget(WindowObject& window) {
  const bool wasShown = CurrentOpenedWindow == &window;
  std::erase(QueueWindows, &window);
  if (!wasShown) return;
  // Opening the next one here could run while the scene is being torn down; the next
  // request shows it instead.
  CurrentOpenedWindow = nullptr;
  if (WindowBG) WindowBG->SetActive(false);
}

}  // namespace sh

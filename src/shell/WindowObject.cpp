/*
 * Turns button clicks into requests to WindowsManager, which decides when a window shows and calls
 * back Open or Close. Those two play the press sound, switch the root's direct children and then
 * raise the matching event. Requests do nothing while there is no manager.
 */
#include "shell/WindowObject.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "shell/AudioManager.h"
#include "shell/WindowsManager.h"

namespace sh {
namespace {

void PlayButtonPress() {
  if (AudioManager::Instance) AudioManager::Instance->PlayOnButtonPressEffect();
}

void SetChildrenActive(SceneObject& root, bool active) {
  // Copied: a listener of the child's activation may reorder the children.
  const std::vector<SceneObject*> children = root.Children();
  for (SceneObject* child : children) child->SetActive(active);
}

}  // namespace

void WindowObject::Start() {
  if (OpenButton) OpenButton->onClick.AddListener([this] { OnWindowOpen(); });
  if (CloseButton) CloseButton->onClick.AddListener([this] { OnWindowClose(); });
}

void WindowObject::OnDestroy() {
  // The manager's queue holds raw pointers, so a destroyed window has to be taken out of it.
  if (WindowsManager::Instance) WindowsManager::Instance->Forget(*this);
}

void WindowObject::OnWindowOpen() {
  if (WindowsManager::Instance) WindowsManager::Instance->OnWindowOpen(this);
}

void WindowObject::OnWindowClose() {
  if (WindowsManager::Instance) WindowsManager::Instance->OnWindowClose();
}

void WindowObject::Open() {
  PlayButtonPress();
  SetChildrenActive(Owner(), true);
  OnWindowOpenEvent.Invoke();
}

void WindowObject::Close() {
  PlayButtonPress();
  SetChildrenActive(Owner(), false);
  OnWindowCloseEvent.Invoke();
}

}  // namespace sh

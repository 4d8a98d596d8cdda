/*
 * Shows the windows of a running scene, finds what can be touched in them and records what is
 * drawn. Show and IsShown work through the WindowsManager singleton, while Controls and ControlAt
 * share one test for what handles a finger, so the tree walk and the hit test agree.
 * PictureSignature taken before and after TapStill tells whether a tap changed the picture.
 */
#include "support/Screens.h"

#include <fmt/format.h>

#include "platform/engine/Scene.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "shell/WindowObject.h"
#include "shell/WindowsManager.h"

namespace sh::test {
namespace {

// Disabled components are skipped, so an object whose only handler is switched off is no control.
bool HandlesFinger(const SceneObject& object) {
  for (const auto& c : object.Components()) {
    if (!c->IsActiveAndEnabled()) continue;
    Component* p = c.get();
    if (dynamic_cast<IPointerClickHandler*>(p) || dynamic_cast<IPointerDownHandler*>(p) ||
        dynamic_cast<IBeginDragHandler*>(p) || dynamic_cast<IDragHandler*>(p))
      return true;
  }
  return false;
}

// An inactive object ends its whole branch, which is why checking each object's own flag is enough
// below the root. Parents come before their children in the result.
void CollectControls(SceneObject& object, std::vector<SceneObject*>& out) {
  if (!object.ActiveSelf() || object.IsDestroyed()) return;
  if (object.GetComponent<RectTransform>() && HandlesFinger(object)) out.push_back(&object);
  for (SceneObject* child : object.Children()) CollectControls(*child, out);
}

void CloseAll() {
  WindowsManager* windows = WindowsManager::Instance;
  if (!windows) return;
  // Closing one window may leave another open, so the state is asked again each time; the limit of
  // 64 keeps a test from hanging if one stays open.
  for (int guard = 0; windows->IsAnyWindowOpen() && guard < 64; ++guard) windows->OnWindowClose();
  windows->QueueWindows.clear();
}

}  // namespace

std::vector<ScreenView> AllScreens(Scene& scene) {
  std::vector<ScreenView> views{{"workshop", nullptr}};
  for (WindowObject* window : scene.FindObjectsOfType<WindowObject>())
    views.push_back({window->Owner().Name(), window});
  return views;
}

void Show(const ScreenView& view) {
  CloseAll();
  if (view.window && WindowsManager::Instance) WindowsManager::Instance->OnWindowOpen(view.window);
}

bool IsShown(const ScreenView& view) {
  // With no manager or no open window this is null, which equals the workshop's null window.
  const WindowsManager* windows = WindowsManager::Instance;
  const WindowObject* shown = windows && windows->IsAnyWindowOpen() ? windows->CurrentOpenedWindow : nullptr;
  return shown == view.window;
}

std::vector<SceneObject*> Controls(Scene& scene, SceneObject& root) {
  std::vector<SceneObject*> found;
  CollectControls(root, found);
  (void)scene;
  return found;
}

SceneObject* ControlAt(Scene& scene, Vec2 point) {
  // The hit may be a label inside a button; climbing the parents then gives the button.
  for (SceneObject* o = ui::Raycast(scene, point); o; o = o->Parent())
    if (HandlesFinger(*o)) return o;
  return nullptr;
}

void TapStill(Scene& scene, Vec2 point, const std::function<void()>& whilePressed) {
  Input& input = scene.GetInput();
  const Vec2 screen = input.screenSize;
  const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Ended};
  for (const TouchPhase phase : phases) {
    // A fresh Input clears the previous frame's touch but also the screen size, so that is put
    // back each time. The last frame, with no touch, leaves nothing pressed for the next caller.
    input = Input{};
    input.screenSize = screen;
    input.touchCount = 1;
    input.touches[0].position = point;
    input.touches[0].phase = phase;
    scene.Frame(0.0);
    if (phase == TouchPhase::Began && whilePressed) whilePressed();
  }
  input = Input{};
  input.screenSize = screen;
  scene.Frame(0.0);
}

std::string PictureSignature(const Scene& scene) {
  std::string out;
  for (const UiDrawItem& item : ui::CollectDrawList(scene)) {
    const Color c = item.color;
    // Lines follow draw order, so two items changing places alter the signature. Rounding hides
    // tiny shifts: 10.01 and 10.04 both print as 10.0.
    out += fmt::format("{} {:.1f},{:.1f} {:.1f}x{:.1f} {:.3f},{:.3f},{:.3f},{:.3f} {:.3f} ",
                       item.kind == UiDrawItem::Kind::Image ? "image" : "text", item.rect.min.x, item.rect.min.y,
                       item.rect.Size().x, item.rect.Size().y, c.r, c.g, c.b, c.a, item.fillAmount);
    out += item.kind == UiDrawItem::Kind::Image ? (item.picture ? item.picture->name : "") : item.text;
    out += fmt::format(" {:.1f}\n", item.fontSize);
  }
  return out;
}

}  // namespace sh::test

#pragma once
// Walks what a player can see: the workshop with its HUD, and every window the scene holds
// (found by their WindowObject, so a window a new feature adds is walked too), and taps
// single points on screen the way a finger does.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace sh {

class Scene;
class SceneObject;
class WindowObject;

namespace test {

class GameHarness;

// One thing to look at: the workshop (window null) or one window shown over it.
struct ScreenView {
  std::string name;
  WindowObject* window = nullptr;
};

// The workshop first, then every window of the scene in the order they were built.
std::vector<ScreenView> AllScreens(Scene& scene);
// Closes whatever is shown (and the queue behind it), then shows `view`'s window, if any.
void Show(const ScreenView& view);
// True when what is shown is `view` (no window for the workshop).
bool IsShown(const ScreenView& view);

// The objects under `root` (the canvas for the workshop) a finger can act on: active, with a
// rectangle on screen, and carrying a click, press or drag handler of their own.
std::vector<SceneObject*> Controls(Scene& scene, SceneObject& root);
// The control a finger at `point` reaches: the object the UI's hit test finds, or the
// nearest parent of it that handles a click, press or drag; null for none.
SceneObject* ControlAt(Scene& scene, Vec2 point);

// A tap at one screen point, in frames that advance no time, so nothing but the tap can
// change the picture or the state between before and after. `whilePressed`, if given, runs
// between the press and the release.
void TapStill(Scene& scene, Vec2 point, const std::function<void()>& whilePressed = {});
// Everything the UI draws, as text: one line per picture or text, with its place, colour and
// contents; two equal signatures are two equal pictures of the HUD and windows.
std::string PictureSignature(const Scene& scene);

}  // namespace test
}  // namespace sh

#pragma once
// Drawing between fixed steps. The game moves the printers' axes, grows the prints and
// pulses buttons on the 50 Hz fixed step, while a display refreshes at 60 or 120 Hz: drawn
// where the last step left them, one refresh in six shows nothing new and the rest judder.
// This observer records what the last fixed tick moved (local transforms, and the cut of
// printing materials) and, for the length of the render callback only, puts each such value
// between where the tick found it and where it left it, by how far real time has gone
// towards the next tick. Afterwards every value is put back exactly, so the game's rules,
// its state and a headless run (which sets no observer) are untouched. What the frame's own
// code moved after the tick is drawn as it stands.
#include <vector>

#include "platform/engine/Scene.h"

namespace sh {

class MeshRenderer;

class StepSmoothing final : public IStepObserver {
 public:
  // Only the frame's last tick is recorded: what is drawn lies between it and the one before.
  void BeforeFixedTick(Scene& scene, bool last) override;
  void AfterFixedTick(Scene& scene, bool last) override;
  void BeforeRender(Scene& scene, double fraction) override;
  void AfterRender(Scene& scene) override;
  void ObjectsDying(Scene& scene) override;

  // What the last fixed tick moved (for tests).
  size_t MovedObjects() const { return moved_.size(); }
  size_t MovedCuts() const { return cuts_.size(); }

 private:
  struct Saved {
    SceneObject* object;
    SceneObject* parent;
    Transform transform;
  };
  struct Moved {
    SceneObject* object;
    Transform before, after;
  };
  struct SavedCut {
    MeshRenderer* renderer;
    float value;
  };
  struct MovedCut {
    MeshRenderer* renderer;
    float before, after;
  };

  std::vector<Saved> saved_;
  std::vector<SavedCut> savedCuts_;
  std::vector<Moved> moved_;
  std::vector<MovedCut> cuts_;
  // What BeforeRender changed, to be put back by AfterRender.
  std::vector<size_t> placed_, placedCuts_;
};

}  // namespace sh

#pragma once
#include "platform/engine/Component.h"

namespace sh {

// Keeps the workshop's width in view on a screen narrower than an upright 9:16 phone. The
// camera's vertical field of view stands at `fieldOfViewDegrees` there and on every wider
// screen; on a taller one (a phone of 390 x 844) it widens until the view is as wide as at
// 9:16, so the first printer keeps its margin at the left edge instead of touching it.
class LensFit : public Component {
 public:
  float fieldOfViewDegrees = 50.0f;
  float narrowestAspect = 9.0f / 16.0f;

  void Start() override { Fit(); }
  void Update() override { Fit(); }
  // The vertical field of view for a screen of this aspect (width / height).
  float FieldOfViewFor(float aspect) const;

 private:
  void Fit();
};

}  // namespace sh

#pragma once
#include <array>

#include "platform/engine/Component.h"

namespace sh {

// Pans the camera along the row of printers with a sideways finger drag, between the first
// and the last printer. A frame's finger movement is applied once, in that frame, in layout
// units (a window unit, a CSS pixel): the view follows the finger the same way at any frame
// rate and on any screen density.
class CameraController : public Component {
 public:
  static constexpr float kUnitsPerPixel = 0.025f;

  // Lowest and highest world x the camera may take.
  std::array<float, 2> BoundsX{0.0f, 0.0f};

  void Start() override { ChangeBounds(); }
  void Update() override;

  // Spans the range from the first printer to the last, from the level of "Number Of Printers".
  void ChangeBounds();

 private:
  bool MayPan() const;
};

}  // namespace sh

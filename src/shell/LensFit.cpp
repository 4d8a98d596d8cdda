/*
 * Widens the camera's vertical field of view on narrow screens so the horizontal one holds.
 */
#include "shell/LensFit.h"

#include <cmath>

#include "platform/engine/Scene.h"
#include "platform/render/RenderComponents.h"

namespace sh {

float LensFit::FieldOfViewFor(float aspect) const {
  // Written as a negation so that a NaN aspect also gets the standing angle.
  if (!(aspect > 0.0f) || aspect >= narrowestAspect) return fieldOfViewDegrees;
  // tan(horizontal / 2) = aspect * tan(vertical / 2): hold the horizontal one of the
  // narrowest aspect.
  const float halfTan = std::tan(glm::radians(fieldOfViewDegrees) * 0.5f) * narrowestAspect / aspect;
  // With the defaults, 390 x 844 gives 0.466 * 0.5625 / 0.462 = 0.568, so about 59 degrees.
  return glm::degrees(2.0f * std::atan(halfTan));
}

void LensFit::Fit() {
  Camera* camera = Owner().GetComponent<Camera>();
  const Vec2 screen = GetScene().GetInput().screenSize;
  if (!camera || screen.y <= 0.0f) return;
  const float fov = FieldOfViewFor(screen.x / screen.y);
  if (camera->fieldOfViewDegrees != fov) camera->fieldOfViewDegrees = fov;
}

}  // namespace sh

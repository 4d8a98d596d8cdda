/*
 * Turns a camera's settings and its object's pose into view and projection matrices, and sends
 * world points through both to find pixels. Settings are checked when used, so the public fields
 * may hold any value.
 */
#include "platform/render/RenderComponents.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/SceneObject.h"

namespace sh {

namespace {

float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

Mat4 Camera::View() const {
  const SceneObject& o = Owner();
  return glm::inverse(glm::translate(Mat4(1.0f), o.WorldPosition()) * glm::mat4_cast(o.WorldRotation()));
}

float Camera::NearClip() const { return std::max(FiniteOr(nearPlane, 0.1f), 1e-4f); }
// Keeps the far plane beyond the near one: near 10 with far 5 gives 10.01.
float Camera::FarClip() const { return std::max(FiniteOr(farPlane, 200.0f), NearClip() * 1.001f); }

Mat4 Camera::Projection(float aspect) const {
  const float fov = glm::radians(std::clamp(FiniteOr(fieldOfViewDegrees, 50.0f), 1.0f, 179.0f));
  return glm::perspective(fov, aspect > 0.0f && std::isfinite(aspect) ? aspect : 1.0f, NearClip(), FarClip());
}

bool Camera::WorldToScreenPoint(Vec3 world, Vec2 screenSize, Vec2& out) const {
  if (screenSize.x <= 0.0f || screenSize.y <= 0.0f) return false;
  const glm::vec4 clip = ViewProjection(screenSize.x / screenSize.y) * glm::vec4(world, 1.0f);
  // Must come before the divide, which would mirror points behind the camera. Points off the sides
  // still return true.
  if (clip.w <= 0.0f) return false;
  const Vec2 ndc = Vec2(clip.x, clip.y) / clip.w;
  out = Vec2((ndc.x + 1.0f) * 0.5f * screenSize.x, (1.0f - ndc.y) * 0.5f * screenSize.y);
  return true;
}

}  // namespace sh

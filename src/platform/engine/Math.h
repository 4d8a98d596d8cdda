#pragma once
// Vector, rotation and colour types shared by the engine and the game.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sh {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// RGBA, each channel 0..1.
using Color = glm::vec4;

inline Color Rgba(int r, int g, int b, int a = 255) {
  return Color(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
               static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f);
}

}  // namespace sh

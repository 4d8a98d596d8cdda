#pragma once
#include <map>
#include <string>

#include "platform/engine/Math.h"

namespace sh {

enum class ShaderKind {
  Lit,       // "_Color", lit by the scene's light
  Printing,  // "_Color", "_InteriorColor", "_ClipOffset": shown only up to the clip height
  Unlit,     // "_Color", no lighting
};

// A shader with named float and colour properties. Every renderer holds its own instance,
// so setting a property on one object never changes another.
class Material {
 public:
  Material() = default;
  explicit Material(ShaderKind shader, Color color = Color(1.0f)) : shader_(shader) { SetColor("_Color", color); }

  ShaderKind Shader() const { return shader_; }
  void SetShader(ShaderKind shader) { shader_ = shader; }

  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  void SetColor(const std::string& name, const Color& value) { colors_[name] = value; }
  float GetFloat(const std::string& name, float fallback = 0.0f) const {
    const auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
  }
  Color GetColor(const std::string& name, const Color& fallback = Color(1.0f)) const {
    const auto it = colors_.find(name);
    return it == colors_.end() ? fallback : it->second;
  }
  bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }
  bool HasColor(const std::string& name) const { return colors_.count(name) != 0; }

 private:
  ShaderKind shader_ = ShaderKind::Lit;
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
};

}  // namespace sh

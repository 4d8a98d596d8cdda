#pragma once
#include <vector>

namespace sh {

// One key of a curve: the value at `time` and the slopes entering and leaving it.
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

// A function from float to float given by keys, cubic Hermite between neighbouring
// keys and held constant outside the first and last key. An empty curve is 0.
class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<Keyframe> keys);

  float Evaluate(float time) const;
  const std::vector<Keyframe>& Keys() const { return keys_; }

  // A straight line through (t0, v0) and (t1, v1), constant outside.
  static Curve Linear(float t0, float v0, float t1, float v1);
  static Curve Constant(float value);

 private:
  std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace sh

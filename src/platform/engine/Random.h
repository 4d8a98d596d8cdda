#pragma once
#include <cstdint>
#include <random>

namespace sh {

// The scene's one seeded generator.
class Random {
 public:
  explicit Random(uint64_t seed = 1) : engine_(seed) {}
  void Seed(uint64_t seed) { engine_.seed(seed); }
  // Uniform in [min, max], both ends included.
  float Range(float min, float max) {
    if (!(max > min)) return min;
    const double u = static_cast<double>(engine_()) / static_cast<double>(std::mt19937_64::max());
    return static_cast<float>(min + (max - min) * u);
  }
  // Uniform integer in [min, max): the upper end is excluded, as in most engines.
  int Range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(engine_);
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace sh

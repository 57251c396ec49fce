#pragma once
// The scene's seeded random source, so that runs repeat.

#include <cstdint>
#include <random>

namespace rada {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : engine_(seed) {}
  void Seed(uint64_t seed) { engine_.seed(seed); }

  // A float between min and max, both included.
  float Range(float min, float max) {
    if (!(min < max)) return min;
    const double u = static_cast<double>(engine_()) / static_cast<double>(std::mt19937_64::max());
    return static_cast<float>(min + (static_cast<double>(max) - min) * u);
  }
  // An integer in [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    return min + static_cast<int>(engine_() % static_cast<uint64_t>(maxExclusive - min));
  }
  // A standard normal deviate.
  double Gaussian() { return normal_(engine_); }

  std::mt19937_64& engine() { return engine_; }

 private:
  std::mt19937_64 engine_;
  std::normal_distribution<double> normal_;
};

}  // namespace rada

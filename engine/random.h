#pragma once

// The engine's seedable random generator: xoshiro128** seeded through SplitMix64. Integer
// arithmetic only, so one seed gives the same sequence on every platform and compiler.

#include <cstdint>

#include "engine/math.h"

namespace Zuq::Engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0) { Seed(seed); }

  void Seed(std::uint64_t seed);
  std::uint32_t NextUInt32();
  // Uniform in [0, 1), 53 bits.
  double NextDouble();
  // Uniform in [0, 1], as the engine's "value" reads.
  float Value();
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  // A uniform point inside the unit circle.
  Vec2 InsideUnitCircle();

 private:
  std::uint32_t s_[4];
};

}  // namespace Zuq::Engine

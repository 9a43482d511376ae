/*
 * Produces a repeatable sequence of 32-bit words from a seed and shapes it into doubles, floats,
 * integers and points. Every draw advances the same four-word state, so the number and order of
 * calls decide what later calls return.
 */
#include "engine/random.h"

namespace Zuq::Engine {

namespace {

// Advances the caller's state, so successive calls give different words from one seed.
std::uint64_t SplitMix64(std::uint64_t& state) {
  state += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// k must be 1 to 31; at 0 the right shift would be by 32, which is undefined.
constexpr std::uint32_t Rotl(std::uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
  std::uint64_t state = seed;
  std::uint64_t a = SplitMix64(state), b = SplitMix64(state);
  s_[0] = static_cast<std::uint32_t>(a);
  s_[1] = static_cast<std::uint32_t>(a >> 32);
  s_[2] = static_cast<std::uint32_t>(b);
  s_[3] = static_cast<std::uint32_t>(b >> 32);
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the one state xoshiro cannot leave
}

std::uint32_t Random::NextUInt32() {
  std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

double Random::NextDouble() {
  // Two statements fix which draw gives the high bits; 27 + 26 = 53 bits fill a double's precision
  // exactly.
  std::uint64_t hi = NextUInt32() >> 5;  // 27 bits
  std::uint64_t lo = NextUInt32() >> 6;  // 26 bits
  return static_cast<double>((hi << 26) | lo) * 0x1.0p-53;
}

float Random::Value() {
  // 24 bits over [0, 2^24], both ends reachable.
  return static_cast<float>(NextUInt32() % ((1u << 24) + 1)) * 0x1.0p-24f;
}

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty range uses up no draw.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first, since the full int range spans 4294967295, too much for an int.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) -
                                                  static_cast<std::int64_t>(minInclusive));
  // Lemire's multiply-and-reject: unbiased, and the same on every platform.
  std::uint64_t m = static_cast<std::uint64_t>(NextUInt32()) * span;
  std::uint32_t low = static_cast<std::uint32_t>(m);
  // The threshold is below span, so most draws skip the division. For a span of 6 it is 2^32 % 6 =
  // 4, and low words 0 to 3 are drawn again.
  if (low < span) {
    std::uint32_t threshold = static_cast<std::uint32_t>((std::uint64_t{1} << 32) % span);
    while (low < threshold) {
      m = static_cast<std::uint64_t>(NextUInt32()) * span;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                          static_cast<std::int64_t>(m >> 32));
}

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Value();
}

Vec2 Random::InsideUnitCircle() {
  // Points in the square's corners are drawn again, so the number of draws varies.
  for (;;) {
    Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

}  // namespace Zuq::Engine

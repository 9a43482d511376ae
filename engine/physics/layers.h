#pragma once

// Layer masks and the matrix of layer pairs whose contacts are ignored. A scene object's layer
// is 0 to 31; a mask holds one bit per layer, unsigned, so layer 31 filters like any other.

#include <array>
#include <cstdint>
#include <stdexcept>

namespace Zuq::Engine {

using LayerMask = std::uint32_t;

inline constexpr int kLayerCount = 32;
inline constexpr LayerMask kAllLayers = 0xFFFF'FFFFu;

constexpr LayerMask LayerBit(int layer) {
  return LayerMask{1} << layer;
}

// Symmetric: ignoring (a, b) ignores (b, a). Every pair collides until told otherwise.
class LayerCollisionMatrix {
 public:
  // Layers outside 0 to 31 are refused with std::out_of_range.
  void IgnoreLayerCollision(int a, int b, bool ignore = true) {
    Check(a);
    Check(b);
    Set(a, b, ignore);
    Set(b, a, ignore);
  }
  bool GetIgnoreLayerCollision(int a, int b) const {
    Check(a);
    Check(b);
    return (ignored_[static_cast<unsigned>(a)] & LayerBit(b)) != 0;
  }
  // The unchecked form the queries use; both layers come from scene objects, so are in range.
  bool Collides(int a, int b) const {
    return (ignored_[static_cast<unsigned>(a)] & LayerBit(b)) == 0;
  }

 private:
  static void Check(int layer) {
    if (layer < 0 || layer >= kLayerCount) throw std::out_of_range("layers are 0 to 31");
  }
  void Set(int row, int column, bool ignore) {
    LayerMask& bits = ignored_[static_cast<unsigned>(row)];
    bits = ignore ? bits | LayerBit(column) : bits & ~LayerBit(column);
  }

  std::array<LayerMask, kLayerCount> ignored_{};
};

}  // namespace Zuq::Engine

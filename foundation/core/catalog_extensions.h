#pragma once

#include "engine/assets/asset_catalog.h"

namespace Util {

// Tests for empty catalogue references.
class CatalogExtensions {
 public:
  CatalogExtensions() = delete;
  // True for no reference or one whose asset id is empty.
  static bool IsEmpty(const Zuq::Engine::AssetReference* reference) {
    return !reference || reference->IsEmpty();
  }
  static bool IsEmpty(const Zuq::Engine::AssetReference& reference) { return reference.IsEmpty(); }
};

}  // namespace Util

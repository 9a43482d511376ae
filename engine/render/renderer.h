#pragma once

// What draws an object: a component with its shared materials and whether some camera sees it.
// Drawing is not modelled: the visibility flag is set by the program (or a test) and read by
// scene code that does less for what nobody sees. Enabled is the component's own flag.
//
// Materials: the shared ones are those of the asset; Materials() gives the renderer's own copies
// ("<name> (Instance)"), made on first use and kept, so a change to one reaches this renderer only.

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/render/material.h"

namespace Zuq::Engine {

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

class Renderer : public Component {
 public:
  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;

  // None when the renderer draws without a material.
  const std::shared_ptr<Material>& SharedMaterial() const { return sharedMaterial_; }
  void SetSharedMaterial(std::shared_ptr<Material> material) {
    sharedMaterial_ = std::move(material);
    extraSharedMaterials_.clear();
    instances_.clear();
  }
  // Every shared material, the first being SharedMaterial.
  std::vector<std::shared_ptr<Material>> SharedMaterials() const {
    std::vector<std::shared_ptr<Material>> all;
    if (sharedMaterial_ || !extraSharedMaterials_.empty()) all.push_back(sharedMaterial_);
    all.insert(all.end(), extraSharedMaterials_.begin(), extraSharedMaterials_.end());
    return all;
  }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    sharedMaterial_ = materials.empty() ? nullptr : materials.front();
    if (!materials.empty()) materials.erase(materials.begin());
    extraSharedMaterials_ = std::move(materials);
    instances_.clear();
  }
  // The renderer's own copies of its shared materials (none for a missing one).
  const std::vector<std::shared_ptr<Material>>& Materials() {
    if (instances_.empty()) {
      for (const auto& m : SharedMaterials()) instances_.push_back(m ? m->Instance() : nullptr);
    }
    return instances_;
  }

  bool IsVisible() const { return isVisible_; }
  void SetVisible(bool visible) { isVisible_ = visible; }

 private:
  std::shared_ptr<Material> sharedMaterial_;
  std::vector<std::shared_ptr<Material>> extraSharedMaterials_;
  std::vector<std::shared_ptr<Material>> instances_;
  bool isVisible_ = false;
};

}  // namespace Zuq::Engine

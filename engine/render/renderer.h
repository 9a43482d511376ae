#pragma once

// What draws an object: a component with its shared material and whether some camera sees it.
// Drawing is not modelled: the visibility flag is set by the program (or a test) and read by
// scene code that does less for what nobody sees. Enabled is the component's own flag.

#include <memory>

#include "engine/component.h"
#include "engine/render/material.h"

namespace Zuq::Engine {

class Renderer : public Component {
 public:
  // None when the renderer draws without a material.
  const std::shared_ptr<Material>& SharedMaterial() const { return sharedMaterial_; }
  void SetSharedMaterial(std::shared_ptr<Material> material) {
    sharedMaterial_ = std::move(material);
  }

  bool IsVisible() const { return isVisible_; }
  void SetVisible(bool visible) { isVisible_ = visible; }

 private:
  std::shared_ptr<Material> sharedMaterial_;
  bool isVisible_ = false;
};

}  // namespace Zuq::Engine

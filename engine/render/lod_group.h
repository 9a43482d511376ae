#pragma once

// Levels of detail of one object: level i is drawn while the object's height on screen, as a
// fraction of the screen's, is at least its transition height (level 0 is the most detailed).
// The levels are read and written back whole, as the platform's own groups are.

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/renderer.h"

namespace Zuq::Engine {

struct Lod {
  float screenRelativeTransitionHeight = 0;  // 0 to 1
  std::vector<Ref<Renderer>> renderers;
};

class LodGroup : public Component {
 public:
  std::vector<Lod> GetLods() const { return lods_; }
  void SetLods(std::vector<Lod> lods) { lods_ = std::move(lods); }
  int LodCount() const { return static_cast<int>(lods_.size()); }

 private:
  std::vector<Lod> lods_;
};

}  // namespace Zuq::Engine

#pragma once

// Post-processing as data: a volume component carries a profile, the profile an ordered list of
// effect settings, each a name ("Bloom", "DepthOfField", ...) and an active flag. Several
// volumes may share one profile. Nothing is drawn.

#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"

namespace Zuq::Engine {

struct PostProcessEffectSettings {
  std::string name;
  bool active = true;
};

struct PostProcessProfile {
  std::vector<std::shared_ptr<PostProcessEffectSettings>> settings;
};

class PostProcessVolume : public Component {
 public:
  // None when the volume has no profile.
  std::shared_ptr<PostProcessProfile> profile;
};

}  // namespace Zuq::Engine

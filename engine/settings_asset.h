#pragma once

// A settings asset: data loaded with the build rather than placed in a scene (host settings,
// the build revision). It is enabled when loaded and destroyed when unloaded or when the world
// is torn down, after every scene object.

#include "engine/object.h"

namespace Zuq::Engine {

class World;

class SettingsAsset : public Object {
 public:
  World& world() const { return *world_; }

 protected:
  SettingsAsset() = default;

  virtual void OnEnabled() {}
  virtual void OnDestroyed() {}

 private:
  friend class World;
  World* world_ = nullptr;
};

}  // namespace Zuq::Engine

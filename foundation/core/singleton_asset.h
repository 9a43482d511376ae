#pragma once

// One registered settings asset per kind: the first one loaded (enabled) is `Singleton()`; a
// later one of the same kind stays unregistered, with a warning. A kind K derives from
// SingletonAsset<K>; a kind that overrides a step calls the base step.

#include "engine/settings_asset.h"
#include "engine/world.h"
#include "foundation/core/registry.h"

namespace Util {

template <class K>
class SingletonAsset : public Zuq::Engine::SettingsAsset {
 public:
  // The registered asset or none; never loads one.
  static K* Singleton() { return Slot::Current(); }

 protected:
  void OnEnabled() override {
    auto& registered = Slot::Of(world());
    K* self = dynamic_cast<K*>(this);
    if (registered || !self) {
      world().Log().Warning(Name() + " がロードされましたが Singleton には登録されませんでした");
      return;
    }
    registered = self;
  }

  void OnDestroyed() override {
    auto& registered = Slot::Of(world());
    if (registered && static_cast<const SingletonAsset*>(registered.Get()) == this) {
      registered = nullptr;
    }
  }

 private:
  using Slot = detail::InstanceSlot<SingletonAsset, K>;
};

}  // namespace Util

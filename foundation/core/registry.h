#pragma once

// What the registry bases share: the one registered instance of a kind, kept in the world's
// statics (so every world starts empty), and the error for an instance of another kind.

#include <string>
#include <typeinfo>

#include "engine/object.h"
#include "engine/world.h"

namespace Util::detail {

// `Base` tells the bases apart, so each has its own slot for a kind.
template <class Base, class K>
struct InstanceSlot {
  struct Holder {
    Zuq::Engine::Ref<K> instance;
  };
  static Zuq::Engine::Ref<K>& Of(Zuq::Engine::World& world) {
    return world.Statics<Holder>().instance;
  }
  static K* Current() {
    auto* world = Zuq::Engine::World::CurrentOrNull();
    return world ? Of(*world).Get() : nullptr;
  }
};

// Logs that an instance of `actual` passed another kind than itself as `kind`; it stays
// unregistered.
void LogNotOfKind(Zuq::Engine::World& world, const std::type_info& actual, const std::string& kind);

}  // namespace Util::detail

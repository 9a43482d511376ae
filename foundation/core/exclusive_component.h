#pragma once

// One current instance per kind: the newest one to wake becomes `Current`, replacing (and, with
// `destroyPrevious`, destroying) the one before. A kind K derives from ExclusiveComponent<K>; a
// kind that overrides a step calls the base step.

#include "engine/component.h"
#include "engine/world.h"
#include "foundation/core/kind_name.h"
#include "foundation/core/registry.h"

namespace Util {

template <class K>
class ExclusiveComponent : public Zuq::Engine::Component {
 public:
  // Destroy (at the end of the frame) the instance a newer one replaces.
  bool destroyPrevious = false;

  static K* Current() { return Slot::Current(); }

  int ExecutionOrder() const override { return Zuq::Engine::ExecutionOrders::ComponentBases; }

 protected:
  void OnWake() override {
    K* self = dynamic_cast<K*>(this);
    if (!self) return detail::LogNotOfKind(world(), typeid(*this), KindName<K>());
    auto& current = Slot::Of(world());
    K* previous = current.Get();
    if (previous && previous != self) {
      world().Log().Warning(KindName<K>() + ".Current が " + previous->Name() + " から " + Name() +
                            " に置き換えられました。");
      if (destroyPrevious) world().Destroy(static_cast<Zuq::Engine::Component&>(*previous));
    }
    current = self;
  }

  void OnDestroyed() override {
    auto& current = Slot::Of(world());
    if (current && static_cast<const ExclusiveComponent*>(current.Get()) == this) current = nullptr;
  }

 private:
  using Slot = detail::InstanceSlot<ExclusiveComponent, K>;
};

}  // namespace Util

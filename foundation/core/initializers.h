#pragma once

// Start-up hooks of the application.
//
// RuntimeInitializer: installed on a world, it seeds the world's random generator from the local
// time (its tick count cut to the low 32 bits) just before the first scene loads.
//
// DirectorInitializer: the first component to wake (order -300); the registered instance keeps
// its scene object, and the singletons placed on it, across scene loads. A duplicate in a later
// scene is destroyed by the singleton rule.

#include "engine/world.h"
#include "foundation/core/singleton_component.h"

namespace Util {

class RuntimeInitializer {
 public:
  RuntimeInitializer() = delete;

  static void Install(Zuq::Engine::World& world);
  static void InitializeBeforeSceneLoad(Zuq::Engine::World& world);
  // After the first scene load there is nothing to do.
  static void InitializeAfterSceneLoad(Zuq::Engine::World&) {}
};

class DirectorInitializer : public SingletonComponent<DirectorInitializer> {
 public:
  int ExecutionOrder() const override { return Zuq::Engine::ExecutionOrders::DirectorInitializer; }

 protected:
  void OnWake() override;
};

}  // namespace Util

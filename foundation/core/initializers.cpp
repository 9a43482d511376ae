/*
 * Ties the seeding of the random generator to the world's scene-load events and keeps the
 * registered director's object across loads.
 */
#include "foundation/core/initializers.h"

#include <cstdint>

namespace Util {

void RuntimeInitializer::Install(Zuq::Engine::World& world) {
  Zuq::Engine::World* target = &world;
  world.BeforeFirstSceneLoad().Add([target] { InitializeBeforeSceneLoad(*target); });
  world.AfterFirstSceneLoad().Add([target] { InitializeAfterSceneLoad(*target); });
}

void RuntimeInitializer::InitializeBeforeSceneLoad(Zuq::Engine::World& world) {
  auto ticks = static_cast<std::uint64_t>(world.Clock().LocalNowTicks());
  world.Rng().Seed(static_cast<std::uint32_t>(ticks & 0xFFFF'FFFFu));
}

void DirectorInitializer::OnWake() {
  SingletonComponent::OnWake();
  // The base step must come first: it decides the registration, and a refused duplicate must not
  // be kept.
  if (IsRegistered()) world().KeepAcrossSceneLoads(sceneObject());
}

}  // namespace Util

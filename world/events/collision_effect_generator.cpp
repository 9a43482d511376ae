/*
 * Spawns effect copies from controller hits: the hit callback tests and rearms one countdown, and
 * the late step runs it down.
 */
#include "world/events/collision_effect_generator.h"

#include "engine/assets/asset_catalog.h"
#include "engine/world.h"

namespace Scenes::Field {

void CollisionEffectGenerator::OnColliderHitReaction(
    Character::MyPlayer& /*player*/, const Zuq::Engine::ControllerColliderHit& hit) {
  // Zero still blocks: a hit passes only after a late step has taken the count below it.
  if (leftTime_ >= 0) return;
  leftTime_ = intervalInSeconds;
  Zuq::Engine::SceneObject* effect = effectObject.Get();
  if (!effect) return;
  Zuq::Engine::SceneObject& copy = Zuq::Engine::AssetCatalog::Of(world()).Instantiate(*effect);
  copy.transform().SetPosition(hit.point);
  copy.transform().SetRotation(Zuq::Engine::Quat::Identity());
}

void CollisionEffectGenerator::OnLateFrame() {
  leftTime_ -= world().Time().DeltaSeconds();
}

}  // namespace Scenes::Field

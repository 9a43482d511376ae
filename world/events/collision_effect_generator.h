#pragma once

// Makes an effect where the local player's head bumps into this object: one copy of the effect
// template at the hit point, unrotated, then none until `intervalInSeconds` have passed. The
// countdown starts at 0 and runs in the late step, so a hit sees the count of the frame before:
// a bump in the very first frame makes nothing, and one in the second frame does.
//
// Main thread only.

#include "engine/object.h"
#include "engine/scene_object.h"
#include "world/characters/controller_collider_hit_reactor.h"

namespace Scenes::Field {

class CollisionEffectGenerator : public Zuq::Engine::Component,
                                 public Character::IControllerColliderHitReactor {
 public:
  // Scene values: a catalogue template root, and the least time between two copies.
  Zuq::Engine::Ref<Zuq::Engine::SceneObject> effectObject;
  float intervalInSeconds = 3;

  void OnColliderHitReaction(Character::MyPlayer& player,
                             const Zuq::Engine::ControllerColliderHit& hit) override;

  float LeftTime() const { return leftTime_; }

 protected:
  void OnLateFrame() override;

 private:
  float leftTime_ = 0;
};

}  // namespace Scenes::Field

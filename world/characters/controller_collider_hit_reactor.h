#pragma once

// Implemented by a scene object's component that reacts when the local player's head hits it
// (the controller's collision flags include Above).

#include "engine/physics/character_controller.h"

namespace Scenes::Character {

class MyPlayer;

class IControllerColliderHitReactor {
 public:
  virtual ~IControllerColliderHitReactor() = default;
  virtual void OnColliderHitReaction(MyPlayer& player,
                                     const Zuq::Engine::ControllerColliderHit& hit) = 0;
};

}  // namespace Scenes::Character

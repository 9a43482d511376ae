#pragma once

// The point the cameras follow and look at: an empty marker placed on the local player's
// character (at head height, facing where the player faces).

#include "engine/component.h"

namespace Scenes::Character {

class LookAt : public Zuq::Engine::Component {};

}  // namespace Scenes::Character

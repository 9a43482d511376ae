/*
 * Grounds the current local player, if one exists, before the base class handles the enabling.
 */
#include "world/characters/levitation_blocker.h"

#include "world/characters/my_player.h"

namespace Scenes::Character {

void LevitationBlocker::OnEnabled() {
  if (auto* player = MyPlayer::Current(world())) player->EnsureGrounded();
  TemporarySettingApplier::OnEnabled();
}

}  // namespace Scenes::Character

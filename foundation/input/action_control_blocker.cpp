/*
 * Passes enable and disable on to the counted base only under the local player, remembering that
 * choice so both calls stay paired.
 */
#include "foundation/input/action_control_blocker.h"

#include "foundation/core/local_player_marker.h"

namespace Util {

void ActionControlBlocker::OnEnabled() {
  isEnabled_ = sceneObject().GetComponentInParent<ILocalPlayerMarker>() != nullptr;
  if (isEnabled_) TemporarySettingApplier::OnEnabled();
}

void ActionControlBlocker::OnDisabled() {
  if (isEnabled_) TemporarySettingApplier::OnDisabled();
  isEnabled_ = false;
}

}  // namespace Util

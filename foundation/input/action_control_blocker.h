#pragma once

// Blocks the local player's own actions while it is enabled: a counted switch that an instance
// turns on only when it sits under the local player (an ILocalPlayerMarker among its scene
// parents, itself first) at the moment it is enabled. The local player and the message manager
// read ActionControlBlocker::IsEnabled().

#include "foundation/core/temporary_setting_applier.h"

namespace Util {

class ActionControlBlocker : public TemporarySettingApplier<ActionControlBlocker> {
 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  bool isEnabled_ = false;  // it counted when it was last enabled
};

}  // namespace Util

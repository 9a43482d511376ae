#pragma once

// Keeps the local player from levitating while it is on: enabling one grounds the local
// player's body at once (a levitating player drops), then it counts.

#include "foundation/core/temporary_setting_applier.h"

namespace Scenes::Character {

class LevitationBlocker : public Util::TemporarySettingApplier<LevitationBlocker> {
 protected:
  void OnEnabled() override;
};

}  // namespace Scenes::Character

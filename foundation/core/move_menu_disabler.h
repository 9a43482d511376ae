#pragma once

// The counted switch that forbids moving elsewhere from the menus (an area that must be left by
// its own way on, say): while any instance counts, the place-select button is hidden and the
// main menu's moving buttons are off.

#include "foundation/core/temporary_setting_applier.h"

namespace Util {

class MoveMenuDisabler : public TemporarySettingApplier<MoveMenuDisabler> {};

}  // namespace Util

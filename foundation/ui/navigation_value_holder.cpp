/*
 * Sets the selectable's navigation on enabling: the holder's own if a manager reports the UI
 * cursor enabled, otherwise none, also without a manager.
 */
#include "foundation/ui/navigation_value_holder.h"

#include "foundation/input/control_input_manager.h"

namespace Util {

void NavigationValueHolder::OnEnabled() {
  auto* selectable = GetComponent<Zuq::Engine::Selectable>();
  if (!selectable) return;
  auto* manager = ControlInputManager::Current();
  selectable->navigation = manager && manager->IsUiCursorEnabled() ? Navigation() : NavigationNone;
}

}  // namespace Util

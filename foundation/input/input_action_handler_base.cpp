#include "foundation/input/input_action_handler_base.h"

namespace Util {

void InputActionHandlerBase::OnFirstFrame() {
  if (auto* manager = ControlInputManager::Current()) {
    manager_ = manager;
    controlInputProxy_ = manager->BaseControlInputProxy();
  }
}

void InputActionHandlerBase::OnFrame() {
  // The base proxy lives as long as its manager; read it only while that one does.
  if (!controlInputProxy_ || !manager_) return;
  const ControlInputProxy& proxy = *controlInputProxy_;
  bool acceptable = isAcceptable_ || proxy.IsButtonDown(action);
  if (acceptable) {
    if (proxy.IsButtonTimedPress(action, thresholdInSeconds)) {
      OnLongPress();
      acceptable = false;
    } else if (proxy.IsButtonUp(action)) {
      OnShortClick();
    }
  }
  isAcceptable_ = acceptable && proxy.IsButtonHeld(action);
}

}  // namespace Util

#pragma once

// Tells a short click of one action from a long press: a hold calls OnLongPress once, when the
// threshold is reached; a release before it calls OnShortClick; the release after a long press
// calls nothing. Reads the base proxy, taken before the first frame. A kind that overrides a
// step calls the base step.

#include "engine/component.h"
#include "foundation/input/control_input_manager.h"

namespace Util {

class InputActionHandlerBase : public Zuq::Engine::Component {
 public:
  ControlInputProxy::Action action = ControlInputProxy::Action::Stamp;
  float thresholdInSeconds = 0.5f;

 protected:
  virtual void OnShortClick() = 0;
  virtual void OnLongPress() = 0;

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  ControlInputProxy* controlInputProxy_ = nullptr;
  Zuq::Engine::Ref<ControlInputManager> manager_;  // the proxy's owner
  bool isAcceptable_ = false;
};

}  // namespace Util

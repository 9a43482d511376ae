#pragma once

// Shows the loading icon once the fade has been fully black, with input off, for a while.

#include "engine/component.h"
#include "engine/object.h"
#include "engine/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "foundation/input/control_input_manager.h"

namespace Fading {

class LoadingIconController : public Zuq::Engine::Component {
 public:
  Zuq::Engine::Ref<Zuq::Engine::Image> background;  // the fade image
  Zuq::Engine::Ref<Zuq::Engine::SceneObject> loadingIcon;
  float waitingTimeInSeconds = 1.0f;

  float WaitingTime() const { return waitingTime_; }

 protected:
  void OnWake() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame() override;

 private:
  void ShowIcon(bool shown);

  Zuq::Engine::Ref<Util::ControlInputManager> controlInputManager_;
  float waitingTime_ = 0;
};

}  // namespace Fading

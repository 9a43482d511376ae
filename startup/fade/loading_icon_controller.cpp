/*
 * Keeps a timer from the fade image's alpha and input's master switch, and shows or hides the icon
 * by comparing that timer with its threshold.
 */
#include "startup/fade/loading_icon_controller.h"

#include "engine/world.h"

namespace Fading {

void LoadingIconController::OnWake() {
  controlInputManager_ = Util::ControlInputManager::Current();
}

void LoadingIconController::OnEnabled() {
  waitingTime_ = 0;
}

void LoadingIconController::OnDisabled() {
  ShowIcon(false);
}

void LoadingIconController::OnFrame() {
  if (!controlInputManager_) controlInputManager_ = Util::ControlInputManager::Current();
  const auto* image = background.Get();
  const auto* input = controlInputManager_.Get();
  const bool black = image && image->color.a >= 1;
  const bool inputOff = input && !input->IsMasterEnabled();
  // One frame that is not black, or has input on, drops the count to 0, so a dialog opened behind
  // the fade restarts the wait.
  waitingTime_ = black && inputOff ? waitingTime_ + world().Time().DeltaSeconds() : 0;
  ShowIcon(waitingTime_ >= waitingTimeInSeconds);
}

void LoadingIconController::ShowIcon(bool shown) {
  if (auto* icon = loadingIcon.Get()) icon->SetActive(shown);
}

}  // namespace Fading

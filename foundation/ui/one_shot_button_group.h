#pragma once

// A group of buttons of which one click ends the group's use: the click locks every button of
// the group and, once a little more than `remainingTimeInSeconds` of game time has passed, the
// group raises `onRemainingTimeElapsed` (a window closes, say). A button is unlocked again when
// its supporter is enabled again.

#include <vector>

#include "engine/animation/animator.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Zuq::Engine {
class Button;
}  // namespace Zuq::Engine

namespace Util {

class OneShotButtonSupporter;

class OneShotButtonGroup : public Zuq::Engine::Component {
 public:
  float remainingTimeInSeconds = 0.2f;
  // Set up with the scene, before the group wakes: a group without a listener logs an error.
  Zuq::Engine::Event<> onRemainingTimeElapsed;

  // The supporters among its descendants, inactive ones included, as found before the first
  // frame.
  const std::vector<Zuq::Engine::Ref<OneShotButtonSupporter>>& OneShotButtonSupporters() const {
    return supporters_;
  }

  // Locks every supporter, then raises the event in the first frame in which more than the
  // remaining time has passed.
  void RemoveAfterRemainingTimeElapsed();

 protected:
  void OnWake() override;
  void OnFirstFrame() override;

 private:
  Zuq::Engine::Routine RaiseAfterRemainingTime();

  std::vector<Zuq::Engine::Ref<OneShotButtonSupporter>> supporters_;
};

// Beside a button of a group: a click uses the group up; enabled, the button is usable again.
// Locking shows through the animator's bool "IsTransitionEnabled", unlocking also fires its
// trigger "Reset".
class OneShotButtonSupporter : public Zuq::Engine::Component {
 public:
  static constexpr int kIsTransitionEnabledHash =
      Zuq::Engine::Animator::StringToHash("IsTransitionEnabled");
  static constexpr int kResetHash = Zuq::Engine::Animator::StringToHash("Reset");

  void SetButtonLocked(bool locked);

 protected:
  void OnWake() override;
  void OnEnabled() override { SetButtonLocked(false); }

 private:
  Zuq::Engine::Ref<Zuq::Engine::Button> button_;
  Zuq::Engine::Ref<Zuq::Engine::Animator> animator_;
  Zuq::Engine::Ref<OneShotButtonGroup> oneShotButtonGroup_;
};

}  // namespace Util

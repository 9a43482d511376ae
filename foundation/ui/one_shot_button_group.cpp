/*
 * Joins two components: a click on a supporter's button calls its group, which locks the
 * supporters it has collected and starts a timed routine that raises the event. Supporters look up
 * their group at wake, but the group collects them at its first frame, so a call before that locks
 * nothing.
 */
#include "foundation/ui/one_shot_button_group.h"

#include "engine/animation/animator.h"
#include "engine/scene_object.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"

namespace Util {

using Zuq::Engine::Animator;

void OneShotButtonGroup::OnWake() {
  if (onRemainingTimeElapsed.ListenerCount() == 0) {
    world().Log().Error("OneShotButtonGroup(" + Name() +
                        ").onRemainingTimeElapsed にリスナーが設定されていません");
  }
}

void OneShotButtonGroup::OnFirstFrame() {
  supporters_.clear();
  for (OneShotButtonSupporter* s :
       sceneObject().GetComponentsInChildren<OneShotButtonSupporter>(true)) {
    supporters_.emplace_back(s);
  }
}

void OneShotButtonGroup::RemoveAfterRemainingTimeElapsed() {
  for (const auto& supporter : supporters_) {
    if (supporter) supporter->SetButtonLocked(true);
  }
  StartRoutine(RaiseAfterRemainingTime());
}

Zuq::Engine::Routine OneShotButtonGroup::RaiseAfterRemainingTime() {
  float elapsed = 0;
  // With 0.2 s and frames of 0.125 s, elapsed goes 0.125, 0.25 and the event comes in the second
  // frame. A time of 0 still waits for one frame.
  while (elapsed <= remainingTimeInSeconds) {
    co_await Zuq::Engine::NextFrame{};
    elapsed += world().Time().DeltaSeconds();
  }
  onRemainingTimeElapsed.Raise();
}

void OneShotButtonSupporter::OnWake() {
  button_ = GetComponent<Zuq::Engine::Button>();
  animator_ = GetComponent<Animator>();
  oneShotButtonGroup_ = sceneObject().GetComponentInParent<OneShotButtonGroup>();
  if (auto* button = button_.Get()) {
    button->onClick.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(this), [this] {
      if (auto* group = oneShotButtonGroup_.Get()) group->RemoveAfterRemainingTimeElapsed();
    });
  }
}

void OneShotButtonSupporter::SetButtonLocked(bool locked) {
  if (auto* button = button_.Get()) button->interactable = !locked;
  if (auto* animator = animator_.Get()) {
    animator->SetBool(kIsTransitionEnabledHash, !locked);
    // OnEnabled unlocks, so this trigger fires at every enabling, the first included, and not just
    // after a lock.
    if (!locked) animator->SetTrigger(kResetHash);
  }
}

}  // namespace Util

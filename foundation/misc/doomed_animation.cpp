/*
 * Looks up the animator and hashes the state name once on waking, then compares both with the
 * playing state in each late step until it asks for the destruction.
 */
#include "foundation/misc/doomed_animation.h"

#include <string>

#include "engine/scene_object.h"
#include "engine/world.h"

namespace Util {

void DoomedAnimation::OnWake() {
  animator_ = GetComponent<Zuq::Engine::Animator>();
  // Hash 0 stands for "any state"; a name changed after waking has no effect.
  stateNameHash_ = stateName.empty() ? 0 : Zuq::Engine::Animator::StringToHash(stateName);
}

void DoomedAnimation::OnLateFrame() {
  Zuq::Engine::Animator* animator = animator_.Get();
  if (destroyRequested_ || !animator) return;
  // Checked in each late step, so `layerIndex` may still change after waking.
  if (layerIndex < 0 || layerIndex >= animator->LayerCount()) {
    if (!reportedMissingLayer_) {
      world().Log().Warning("DoomedAnimation(" + Name() + "): the animator has no layer " +
                            std::to_string(layerIndex));
      reportedMissingLayer_ = true;
    }
    return;
  }
  Zuq::Engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(layerIndex);
  if (state.normalizedTime < 1) return;
  if (stateNameHash_ != 0 && stateNameHash_ != state.shortNameHash) return;
  destroyRequested_ = true;
  world().Destroy(sceneObject());
}

}  // namespace Util

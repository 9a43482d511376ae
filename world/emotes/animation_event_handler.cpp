/*
 * Starts, feeds and cancels one effect at a time in step with the animator's base layer. Events
 * arrive through OnAnimationEvent; StartEffect records the current state and any awaited next
 * state, and each late frame compares that pair with the animator and cancels the effect on a
 * mismatch.
 */
#include "world/emotes/animation_event_handler.h"

#include "engine/assets/asset_catalog.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace Scenes::Character::Common {

void AnimationEventHandler::OnWake() {
  animator_ = sceneObject().GetComponentInChildren<Zuq::Engine::Animator>(true);
}

void AnimationEventHandler::OnAnimationEvent(const Zuq::Engine::AnimationEvent& e) {
  if (e.functionName == "StartEffect") {
    StartEffect(e);
  } else if (e.functionName == "SendCommand") {
    SendCommand(e.stringParameter);
  } else if (e.functionName == "CancelEffect") {
    CancelEffect();
  }
}

void AnimationEventHandler::StartEffect(const Zuq::Engine::AnimationEvent& e) {
  // Only one effect can be tracked, so the running one ends before another takes its place.
  CancelEffect();
  Zuq::Engine::Animator* animator = animator_.Get();
  if (!animator || animator->LayerCount() == 0) return;
  const int h = e.animatorStateInfo.fullPathHash;
  const int c = animator->GetCurrentAnimatorStateInfo(0).fullPathHash;
  const int n = animator->GetNextAnimatorStateInfo(0).fullPathHash;
  int expectedNext = 0;
  if (h == c) {
    expectedNext = 0;
  } else if (n != 0 && h == n) {
    // The clip belongs to the state being blended into, so the late frames must expect this blend
    // to go on.
    expectedNext = h;
  } else {
    return;  // the clip of a state being left, or of a third one
  }
  auto* templateRoot = dynamic_cast<Zuq::Engine::SceneObject*>(e.objectReferenceParameter.Get());
  if (!templateRoot) {
    world().Log().Warning("AnimationEventHandler(" + Name() + "): StartEffect without a template");
    return;
  }
  auto& copy = Zuq::Engine::AssetCatalog::Of(world()).Instantiate(*templateRoot, &transform());
  playingEffectController_ = copy.GetComponent<EffectController>();
  // During a blend this is still the state being left; OnLateFrame moves on to the awaited one
  // when the blend ends.
  currentStateHash_ = c;
  nextStateHash_ = expectedNext;
}

void AnimationEventHandler::SendCommand(const std::string& command) {
  if (auto* effect = playingEffectController_.Get()) effect->SendCommand(command);
}

void AnimationEventHandler::CancelEffect() {
  if (!playingEffectController_.Names()) return;
  if (auto* effect = playingEffectController_.Get()) effect->Cancel();
  playingEffectController_ = nullptr;
  currentStateHash_ = 0;
  nextStateHash_ = 0;
}

void AnimationEventHandler::OnLateFrame() {
  Zuq::Engine::Animator* animator = animator_.Get();
  if (!playingEffectController_.Names() || !animator || animator->LayerCount() == 0) return;
  const int c = animator->GetCurrentAnimatorStateInfo(0).fullPathHash;
  const int n = animator->GetNextAnimatorStateInfo(0).fullPathHash;
  int expected = 0;
  // The blend, or its absence, is as recorded, so the current state must be unchanged too.
  if (nextStateHash_ == n) {
    expected = currentStateHash_;
  } else if (nextStateHash_ != 0) {  // the awaited blend has completed
    // Started in B while blending from A, the pair is (A, B); once the animator reports (B, none),
    // it becomes (B, 0) and the effect lives on. If another blend cut in while A is still current,
    // the check below fails and cancels.
    currentStateHash_ = nextStateHash_;
    nextStateHash_ = 0;
    expected = currentStateHash_;
  } else {  // a blend away from the effect's state began
    // Flipping the lowest bit gives a value that can never equal c, which forces the cancel below.
    expected = c ^ 1;
    currentStateHash_ = expected;
  }
  if (c != expected) CancelEffect();
}

}  // namespace Scenes::Character::Common

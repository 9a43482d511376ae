#pragma once

// Ties emote effects to animator states. Beside the avatar's animator it takes the clips'
// events: "StartEffect" (the event's object is an effect template), "SendCommand" (its text goes
// to the running effect) and "CancelEffect". An effect belongs to the state whose clip started it
// (the current state, or the one the animator is blending into; an event of any other state is
// ignored) and lives exactly as long as that state: it survives the blend into it and is
// cancelled when the first blend away from it begins.

#include <string>

#include "engine/animation/animator.h"
#include "engine/component.h"
#include "engine/object.h"
#include "world/emotes/effects.h"

namespace Scenes::Character::Common {

class AnimationEventHandler final : public Zuq::Engine::Component,
                                    public Zuq::Engine::IAnimationEventReceiver {
 public:
  void OnAnimationEvent(const Zuq::Engine::AnimationEvent& animationEvent) override;

  void StartEffect(const Zuq::Engine::AnimationEvent& animationEvent);
  void SendCommand(const std::string& command);
  void CancelEffect();

  EffectController* PlayingEffect() const { return playingEffectController_.Get(); }

 protected:
  void OnWake() override;
  // Late: after the frame's animation step, so a blend that begins is seen in its first frame.
  void OnLateFrame() override;

 private:
  Zuq::Engine::Ref<Zuq::Engine::Animator> animator_;
  Zuq::Engine::Ref<EffectController> playingEffectController_;
  int currentStateHash_ = 0;
  int nextStateHash_ = 0;
};

// Compresses an animated height towards a base: after every frame the target's local y becomes
// baseOffset + (y - baseOffset) x scale.
class AnimationYOffsetAdjuster final : public Zuq::Engine::Component {
 public:
  Zuq::Engine::Transform* target = nullptr;
  float baseOffset = 0;
  float scale = 1;

 protected:
  void OnWake() override { scaledBaseOffset_ = baseOffset * (1 - scale); }
  void OnLateFrame() override {
    if (target) target->localPosition.y = scaledBaseOffset_ + target->localPosition.y * scale;
  }

 private:
  float scaledBaseOffset_ = 0;
};

}  // namespace Scenes::Character::Common

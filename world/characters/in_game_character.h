#pragma once

// The body of every character in the world: a component beside the engine's character
// controller that owns the grounding state, the overhead caption and the state event that drives
// the avatar. InGameCharacterPhysical integrates an input velocity with gravity and collisions
// (the local player); InGameCharacterPassive is moved to given positions and derives its
// velocity from them (remote players).
//
// Bodies step after the player components of the same frame (a higher execution order), so a
// body integrates the input velocity its owner set in that frame.

#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/physics/character_controller.h"
#include "engine/transform.h"
#include "world/emotes/emotion.h"

namespace Scenes::Character::Common {

class OverheadCaption;

class InGameCharacter : public Zuq::Engine::Component {
 public:
  enum class GroundingState { OnGround = 0, Jumping = 1, Levitating = 2 };
  using Emotion = Common::Emotion;
  using ProfileCardPose = Common::ProfileCardPose;

  static constexpr float InitialLevitationOffsetY = 1.0f;
  static constexpr Zuq::Engine::Vec3 CollisionAdjusterVector{0, 0.0001f, 0};
  static constexpr int kExecutionOrder = Zuq::Engine::ExecutionOrders::Default + 10;

  // The anchor above the head where captions and stamps hang; none leaves SetSize to the
  // controller alone.
  Zuq::Engine::Transform* overhead = nullptr;

  int ExecutionOrder() const override { return kExecutionOrder; }

  virtual Zuq::Engine::Vec3 Velocity() const = 0;
  virtual void MoveTo(Zuq::Engine::Vec3 position) = 0;
  virtual Zuq::Engine::Vec3 Forward() const = 0;
  virtual void Forward(Zuq::Engine::Vec3 forward) = 0;

  GroundingState State() const { return state_; }
  // A different value is stored and raises the state event with it.
  void State(GroundingState state);
  Zuq::Engine::Event<GroundingState>::Token AddOnStateChangedListener(
      std::function<void(GroundingState)> listener) {
    return onStateChanged_.Add(std::move(listener));
  }
  void RemoveOnStateChangedListener(Zuq::Engine::Event<GroundingState>::Token token) {
    onStateChanged_.Remove(token);
  }
  Zuq::Engine::Event<Emotion>::Token AddOnEmotionInvokedListener(
      std::function<void(Emotion)> listener) {
    return onEmotionInvoked_.Add(std::move(listener));
  }
  void RemoveOnEmotionInvokedListener(Zuq::Engine::Event<Emotion>::Token token) {
    onEmotionInvoked_.Remove(token);
  }
  Zuq::Engine::Event<ProfileCardPose>::Token AddOnProfileCardPoseInvokedListener(
      std::function<void(ProfileCardPose)> listener) {
    return onProfileCardPoseInvoked_.Add(std::move(listener));
  }
  void RemoveOnProfileCardPoseInvokedListener(Zuq::Engine::Event<ProfileCardPose>::Token token) {
    onProfileCardPoseInvoked_.Remove(token);
  }
  // Raise the emote and pose events: the avatar plays them.
  void StartEmoteAnimation(Emotion emotion) { onEmotionInvoked_.Raise(emotion); }
  void StartProfileCardPose(ProfileCardPose pose) { onProfileCardPoseInvoked_.Raise(pose); }
  // Shows the stamp of that id above the head, once its template is loaded; an id that is not a
  // registered stamp key shows nothing.
  void ShowOverheadStamp(const std::string& stampId);

  // The controller's height becomes `height`, its radius width / 2 and its centre just above the
  // skin; the overhead anchor moves to the top. An enabled controller is nudged to refresh its
  // contacts.
  void SetSize(float width, float height);
  // An instant move that collides with nothing on the way (raised by 1 while levitating).
  void Transport(Zuq::Engine::Vec3 position, Zuq::Engine::Vec3 forward);

  // Found on the same object and among the children (inactive ones too) at wake.
  Zuq::Engine::CharacterController* Controller() const { return controller_; }
  OverheadCaption* Caption() const { return caption_; }

 protected:
  void OnWake() override;

 private:
  GroundingState state_ = GroundingState::OnGround;
  Zuq::Engine::Event<GroundingState> onStateChanged_;
  Zuq::Engine::Event<Emotion> onEmotionInvoked_;
  Zuq::Engine::Event<ProfileCardPose> onProfileCardPoseInvoked_;
  Zuq::Engine::CharacterController* controller_ = nullptr;
  OverheadCaption* caption_ = nullptr;
};

class InGameCharacterPhysical : public InGameCharacter {
 public:
  float gravityAcceleration = 15;

  // The velocity the owner asks for; its vertical part counts only while levitating.
  Zuq::Engine::Vec3 InputVelocity{};

  // Refused unless on the ground; otherwise Jumping (event raised), then the vertical speed.
  bool Jump(float initialVerticalSpeed);
  // Levitating (event raised on a change).
  bool Levitate();
  // On the first collider below, at most CharacterController::kMaxMoveDistance down, with no
  // vertical speed and OnGround. With nothing below, the body and its state stay and a warning is
  // logged.
  void EnsureGrounded();

  Zuq::Engine::Vec3 Velocity() const override { return velocity_; }
  // The input velocity that covers the distance in one frame; a point closer than 0.01, or a
  // frame of no time, leaves it as it was.
  void MoveTo(Zuq::Engine::Vec3 position) override;
  // The requested facing when one waits for the next step, else the transform's.
  Zuq::Engine::Vec3 Forward() const override;
  void Forward(Zuq::Engine::Vec3 forward) override;

  float SlopeLimitY() const { return slopeLimitY_; }

 protected:
  void OnWake() override;
  void OnFrame() override;

 private:
  Zuq::Engine::Vec3 velocity_{};
  std::optional<Zuq::Engine::Quat> rotation_;
  float slopeLimitY_ = 0;
};

class InGameCharacterPassive : public InGameCharacter {
 public:
  Zuq::Engine::Vec3 Velocity() const override { return velocity_; }
  // Moves the controller there, colliding on the way.
  void MoveTo(Zuq::Engine::Vec3 position) override;
  Zuq::Engine::Vec3 Forward() const override;
  void Forward(Zuq::Engine::Vec3 forward) override;
  bool IsGroundedPhysically() const;
  void SetState(GroundingState state) { State(state); }

 protected:
  void OnFrame() override;

 private:
  Zuq::Engine::Vec3 velocity_{};
  Zuq::Engine::Vec3 previousPosition_{};
};

}  // namespace Scenes::Character::Common

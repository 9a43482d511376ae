/*
 * Moves a character's body and keeps its grounding state, whose changes listeners hear of. The
 * physical body turns its owner's input velocity into collision-checked moves, adding gravity
 * unless it levitates, and settles the state from ground contact after the moves. The passive body
 * goes where it is told and works out its velocity afterwards from the distance covered; its state
 * is set from outside.
 */
#include "world/characters/in_game_character.h"

#include <cmath>
#include <limits>

#include "engine/world.h"
#include "world/characters/overhead_caption.h"

namespace Scenes::Character::Common {

using Zuq::Engine::Quat;
using Zuq::Engine::Vec3;

void InGameCharacter::OnWake() {
  controller_ = sceneObject().GetComponent<Zuq::Engine::CharacterController>();
  caption_ = sceneObject().GetComponentInChildren<OverheadCaption>(true);
}

void InGameCharacter::State(GroundingState state) {
  if (state == state_) return;
  state_ = state;
  // Raised after the store, so a listener that reads State sees the new value.
  onStateChanged_.Raise(state);
}

void InGameCharacter::SetSize(float width, float height) {
  if (overhead) overhead->localPosition = {0, height, 0};
  if (!controller_) return;
  controller_->height = height;
  controller_->radius = width * 0.5f;
  // A height of 2 and a skin of 0.08 put the centre at 1.081, leaving the bottom 0.081 above the
  // object's origin.
  controller_->center = {0, height * 0.5f + controller_->skinWidth + 0.001f, 0};
  if (controller_->Enabled()) controller_->Move(CollisionAdjusterVector);
}

void InGameCharacter::Transport(Vec3 position, Vec3 forward) {
  if (controller_) controller_->SetEnabled(false);
  if (state_ == GroundingState::Levitating) position.y += InitialLevitationOffsetY;
  transform().SetPosition(position);
  transform().SetRotation(Quat::LookRotation(forward));
  if (controller_) controller_->SetEnabled(true);
}

// ---- physical

void InGameCharacterPhysical::OnWake() {
  InGameCharacter::OnWake();
  // The slope setting is read as radians; the sign is kept downward whatever its sine's sign,
  // so the probe never lifts the body.
  float s = Controller() ? Controller()->slopeLimit : 45.0f;
  slopeLimitY_ = -std::fabs(std::sin(s));
}

bool InGameCharacterPhysical::Jump(float initialVerticalSpeed) {
  if (State() != GroundingState::OnGround) return false;
  State(GroundingState::Jumping);
  velocity_.y = initialVerticalSpeed;
  return true;
}

bool InGameCharacterPhysical::Levitate() {
  State(GroundingState::Levitating);
  return true;
}

void InGameCharacterPhysical::EnsureGrounded() {
  if (State() == GroundingState::OnGround) return;
  auto* controller = Controller();
  if (!controller ||
      !controller->Sweep(Vec3::Down(), Zuq::Engine::CharacterController::kMaxMoveDistance)) {
    world().Log().Warning("EnsureGrounded: no ground below " + sceneObject().Name() +
                          "; the body stays where it is");
    return;
  }
  // The sweep has found ground within range, so this unlimited drop has something to stop on.
  controller->Move({0, -std::numeric_limits<float>::max(), 0});
  velocity_.y = 0;
  State(GroundingState::OnGround);
}

void InGameCharacterPhysical::MoveTo(Vec3 position) {
  Vec3 delta = position - transform().Position();
  float dt = world().Time().DeltaSeconds();
  // The squared 1e-4 is a distance of 0.01. At 1/60 s, a point 0.5 away gives a speed of 30; a
  // zero `dt` must not reach the division.
  if (delta.SqrMagnitude() < 1e-4f || dt <= 0) return;
  InputVelocity = delta / dt;
}

Vec3 InGameCharacterPhysical::Forward() const {
  return rotation_ ? *rotation_ * Vec3::Forward() : transform().Forward();
}

void InGameCharacterPhysical::Forward(Vec3 forward) {
  rotation_ = Quat::LookRotation(forward);
}

void InGameCharacterPhysical::OnFrame() {
  auto* controller = Controller();
  if (!controller) return;
  const float dt = world().Time().DeltaSeconds();
  switch (State()) {
    case GroundingState::Levitating:
      velocity_ = InputVelocity;
      break;
    case GroundingState::OnGround:
      velocity_.x = InputVelocity.x;
      velocity_.z = InputVelocity.z;
      velocity_.y -= gravityAcceleration * dt;
      break;
    case GroundingState::Jumping:
      // Horizontal velocity is left alone here, so a jump keeps its takeoff speed and input cannot
      // steer it.
      velocity_.y -= gravityAcceleration * dt;
      break;
  }
  controller->Move(velocity_ * dt);
  if (State() == GroundingState::OnGround) {
    Vec3 before = transform().Position();
    // A second move downward keeps the body on descending ground. At speed 7 and a `slopeLimitY_`
    // of -0.851, a 1/60 s frame probes about 0.1 down. If that finds no ground it is undone, and
    // the body starts to fall as Jumping.
    controller->Move({0, velocity_.Magnitude() * slopeLimitY_ * dt, 0});
    if (controller->IsGrounded()) {
      velocity_.y = 0;
    } else {
      controller->Move(before - transform().Position());
      State(GroundingState::Jumping);
    }
  }
  // Covers landings from a jump and a levitating body that touches the ground.
  if (controller->IsGrounded()) {
    State(GroundingState::OnGround);
    velocity_.y = 0;
  }
  // A requested facing wins for one step; otherwise the body turns to its travel direction, and
  // below a horizontal speed of 0.01 it keeps its facing.
  if (rotation_) {
    transform().SetRotation(*rotation_);
    rotation_.reset();
  } else if (velocity_.x * velocity_.x + velocity_.z * velocity_.z >= 1e-4f) {
    transform().SetRotation(Quat::LookRotation({velocity_.x, 0, velocity_.z}));
  }
}

// ---- passive

void InGameCharacterPassive::MoveTo(Vec3 position) {
  if (auto* controller = Controller()) controller->Move(position - transform().Position());
}

Vec3 InGameCharacterPassive::Forward() const {
  return transform().Forward();
}

void InGameCharacterPassive::Forward(Vec3 forward) {
  transform().SetRotation(Quat::LookRotation(forward));
}

bool InGameCharacterPassive::IsGroundedPhysically() const {
  return Controller() && Controller()->IsGrounded();
}

void InGameCharacterPassive::OnFrame() {
  Vec3 position = transform().Position();
  float dt = world().Time().DeltaSeconds();
  if (dt > 0) velocity_ = (position - previousPosition_) / dt;
  previousPosition_ = position;
}

}  // namespace Scenes::Character::Common

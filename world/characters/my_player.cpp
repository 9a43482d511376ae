/*
 * Runs the local player: each frame it reads input, sets the body's input velocity or starts a
 * jump or levitation, reports a state change and writes the result to the network player. The body
 * steps later in the same frame, so its moves and landings are seen here one frame on. One player
 * per world holds the current slot, taken at wake. The routines change the name, equipment,
 * profile card or badges and wait for the server's reply; `exParam_`, written with each state,
 * carries a version that steps after an equipment upload.
 */
#include "world/characters/my_player.h"

#include <cmath>
#include <string>

#include "client/network_client.h"
#include "engine/render/camera.h"
#include "engine/world.h"
#include "foundation/core/basic_information_extensions.h"
#include "foundation/input/action_control_blocker.h"
#include "startup/connect/connection_manager.h"
#include "world/avatars/avatar.h"
#include "world/avatars/avatar_customizer.h"
#include "world/characters/controller_collider_hit_reactor.h"
#include "world/characters/levitation_blocker.h"

namespace Scenes::Character {

using Action = Util::ControlInputProxy::Action;
using Zuq::Engine::Vec3;

MyPlayer* MyPlayer::Current() {
  auto* world = Zuq::Engine::World::CurrentOrNull();
  return world ? Current(*world) : nullptr;
}

MyPlayer* MyPlayer::Current(Zuq::Engine::World& world) {
  return world.Statics<CurrentSlot>().current.Get();
}

bool MyPlayer::IsCurrentReady() {
  auto* world = Zuq::Engine::World::CurrentOrNull();
  return world && IsCurrentReady(*world);
}

bool MyPlayer::IsCurrentReady(Zuq::Engine::World& world) {
  return world.Statics<CurrentSlot>().isCurrentReady;
}

void MyPlayer::SetCurrentUnready() {
  if (auto* world = Zuq::Engine::World::CurrentOrNull()) {
    // Clears the flag alone: Current still returns the player. OnWake sets it again when a player
    // takes an empty slot.
    world->Statics<CurrentSlot>().isCurrentReady = false;
  }
}

MyPlayer::Tunables MyPlayer::CurrentTunables(Zuq::Engine::World& world) {
  MyPlayer* current = Current(world);
  if (!current) return {};
  return {current->forwardSpeedOnGround, current->forwardSpeedInLevitation, current->jumpSpeed,
          current->gravityAcceleration};
}

ZuqgNetworkClient::NetworkPlayer* MyPlayer::Player() const {
  // A network player assigned directly wins over the client's own; without either, nothing is
  // attached or written.
  if (networkPlayer) return networkPlayer.get();
  if (auto* client = dynamic_cast<ZuqgNetworkClient::NetworkClient*>(client_.Get())) {
    return &client->GetNetworkPlayer();
  }
  return nullptr;
}

ZuqgNetworkClient::NetworkClient* MyPlayer::Client() const {
  auto* player = Player();
  return player ? player->GetNetworkClient() : nullptr;
}

void MyPlayer::OnWake() {
  BasePlayer::OnWake();
  body_ = dynamic_cast<Common::InGameCharacterPhysical*>(InGameCharacter());
  if (body_) {
    previousState_ = body_->State();
    // A blocker turned on stops the walk at once; the input velocity is not written while it
    // is on, so without this the body would walk on, off ledges too.
    Util::ActionControlBlocker::AddOnChanged(this, [this](bool on) {
      if (on && body_) {
        body_->InputVelocity.x = 0;
        body_->InputVelocity.z = 0;
      }
    });
  }
  auto& slot = world().Statics<CurrentSlot>();
  // The first player to wake keeps the slot; a later one runs but is not Current, which
  // OnFirstFrame warns about.
  if (!slot.current) {
    slot.current = this;
    slot.isCurrentReady = true;
  }
}

void MyPlayer::OnFirstFrame() {
  if (Current(world()) != this) {
    world().Log().Warning("ほかのインスタンスがすでに存在するため " + sceneObject().Name() +
                          " に配置された MyPlayer は Current から利用できません。");
  }
  camera_ = world().FindFirstObjectOfType<Zuq::Engine::Camera>();
  if (!networkPlayer) {
    if (auto* source = Util::FindHook<Util::IConnectionSource>(world())) {
      client_ = source->Client();
    }
  }
  if (auto* player = Player()) player->Attach(this);
}

void MyPlayer::OnDestroyed() {
  auto& slot = world().Statics<CurrentSlot>();
  // A player that never held the slot must not clear it, and one whose network player has since
  // been attached to another component must not detach it.
  if (slot.current.Get() == this) {
    slot.current = nullptr;
    slot.isCurrentReady = false;
  }
  if (auto* player = Player(); player && player->GetComponent() == this) player->Detach();
}

const Util::ControlInputProxy* MyPlayer::Proxy() {
  // Looked up again on each call until an input manager exists; until then input reads as zero.
  if (!input_) input_ = world().FindFirstObjectOfType<Util::ControlInputManager>();
  return input_ ? input_->BaseControlInputProxy() : nullptr;
}

Vec3 MyPlayer::InputVelocity(const Util::ControlInputProxy* proxy) {
  float h = proxy ? proxy->GetAxis(Action::MoveHorizontal) : 0;
  float v = proxy ? proxy->GetAxis(Action::MoveVertical) : 0;
  // Tested before the vertical speed is chosen, so a press of up ends a fast sink in the same
  // frame.
  if (controlState_ == ControlState::Falling && proxy && proxy->IsButtonDown(Action::LevitateUp)) {
    controlState_ = ControlState::Normal;
  }
  Vec3 direction{h, 0, v};
  if (auto* camera = camera_.Get()) direction = camera->transform().Rotation() * direction;
  // Flattening before normalizing keeps the camera's pitch from slowing the walk; a half-pushed
  // stick also moves as fast as a full one.
  direction.y = 0;
  direction = direction.Normalized();
  const bool levitating = body_->State() == GroundingState::Levitating;
  const float speed = levitating ? forwardSpeedInLevitation : forwardSpeedOnGround;
  float vertical = 0;
  switch (controlState_) {
    case ControlState::Falling:
      vertical = -2 * forwardSpeedOnGround;
      break;
    case ControlState::Normal:
      if (proxy && proxy->IsButtonPrev(Action::LevitateUp)) {
        vertical = forwardSpeedOnGround;
      } else if (proxy && proxy->IsButtonPrev(Action::LevitateDown)) {
        vertical = -forwardSpeedOnGround;
      }
      break;
    case ControlState::Hold:
      break;
  }
  return {speed * direction.x, vertical, speed * direction.z};
}

void MyPlayer::OnFrame() {
  if (!body_) return;
  const Util::ControlInputProxy* proxy = Proxy();
  // While blocked, input is ignored but the state changes and network writes below go on.
  if (!Util::ActionControlBlocker::IsEnabled(world())) {
    body_->InputVelocity = InputVelocity(proxy);
    switch (body_->State()) {
      case GroundingState::Levitating:
        if (proxy && (proxy->IsButtonDoublePressDown(Action::LevitateUp) ||
                      proxy->IsButtonDoublePressDown(Action::LevitateDown))) {
          // Takes effect next frame, since the velocity is already set above. Set any earlier, the
          // up press that completes a double press could cancel the sink at once.
          controlState_ = ControlState::Falling;
        }
        break;
      case GroundingState::OnGround:
        if (proxy && proxy->IsButtonDown(Action::Jump) && body_->Jump(jumpSpeed)) {
          // Jump changed the vertical speed alone, so x and z are still those of the last step and
          // tell a running jump from a vertical one.
          Vec3 velocity = body_->Velocity();
          // Goes out in the high byte of the state, so that peers can tell a new jump from a
          // repeated record.
          ++sequenceIndex_;
          jumpContext_.PlayerState =
              std::fabs(velocity.x) > 0.001f || std::fabs(velocity.z) > 0.001f
                  ? NetworkPlayerState::RunningJump
                  : NetworkPlayerState::VerticalJump;
          jumpContext_.TakeoffPosition = transform().Position();
          jumpContext_.TakeoffDirection = GetDirectionValue({velocity.x, 0, velocity.z});
        } else {
          // Set while grounded without a jump, so a later fall off a ledge, where the body turns
          // Jumping with no takeoff, is sent as Diving.
          jumpContext_.PlayerState = NetworkPlayerState::Diving;
        }
        break;
      case GroundingState::Jumping:
        if (!LevitationBlocker::IsEnabled(world()) && proxy &&
            proxy->IsButtonTimedPress(Action::LevitateUp, longPressTimeToLevitateInSeconds)) {
          body_->Levitate();
        }
        break;
    }
  }
  if (body_->State() != previousState_) {
    previousState_ = body_->State();
    // A landing ends a fast sink, so the next levitation starts under control.
    if (previousState_ == GroundingState::OnGround) controlState_ = ControlState::Normal;
    onStateChanged_.Raise(previousState_);
  }
  WriteNetworkState();
}

void MyPlayer::WriteNetworkState() {
  auto* player = Player();
  // Nothing is written until the network player is attached to a scene object.
  if (!player || !player->GetSceneObject()) return;
  const Vec3 position = transform().Position();
  const std::int16_t facing = GetDirectionValue(transform().Forward());
  auto write = [&](NetworkPlayerState state, Vec3 at, std::int16_t direction) {
    player->Write({at.x, at.y, at.z}, direction, GetUserStateFrom(state, sequenceIndex_), exParam_);
  };
  switch (body_->State()) {
    case GroundingState::OnGround:
      write(NetworkPlayerState::OnGround, position, facing);
      break;
    case GroundingState::Levitating:
      write(NetworkPlayerState::Levitating, position, facing);
      break;
    case GroundingState::Jumping:
      if (jumpContext_.PlayerState == NetworkPlayerState::VerticalJump ||
          jumpContext_.PlayerState == NetworkPlayerState::RunningJump) {
        // The takeoff point and direction are repeated for the whole flight, so whichever record
        // gets sent describes the same jump. A fall sends the live position instead.
        write(jumpContext_.PlayerState, jumpContext_.TakeoffPosition,
              jumpContext_.TakeoffDirection);
      } else {
        write(jumpContext_.PlayerState, position, facing);
      }
      break;
  }
}

void MyPlayer::EnsureGrounded() {
  if (body_) body_->EnsureGrounded();
}

void MyPlayer::Transport(Vec3 position, Vec3 forward) {
  if (body_) body_->Transport(position, forward);
}

void MyPlayer::OnControllerColliderHit(const Zuq::Engine::ControllerColliderHit& hit) {
  if (!hit.controller || !hit.collider ||
      !Zuq::Engine::HasFlags(hit.controller->Flags(), Zuq::Engine::CollisionFlags::Above)) {
    return;
  }
  if (auto* reactor = hit.collider->sceneObject().GetComponent<IControllerColliderHitReactor>()) {
    reactor->OnColliderHitReaction(*this, hit);
  }
}

void MyPlayer::UpdateDisplayName(std::string_view displayName) {
  // The name is copied into the routine, as the view's text may be gone before the reply;
  // arguments, unlike captures, outlive the lambda.
  StartRoutine([](MyPlayer* self, std::string name) -> Zuq::Engine::Routine {
    const bool admin = self->BasicInformation &&
                       Util::BasicInformationExtensions::IsAdministrator(*self->BasicInformation);
    self->ShowCaption(name, admin);
    auto* client = self->Client();
    if (!client || !self->BasicInformation) co_return;
    BasicInformation2 record = *self->BasicInformation;
    record.DisplayName.Str(name);
    self->BasicInformation = record;
    auto reply = client->UpdateMyBasicInformation2AsFuture(record);
    co_await reply.get();
  }(this, std::string(displayName)));
}

void MyPlayer::IsVisible(bool visible) {
  // Kept even when there is no avatar to apply it to.
  isVisible_ = visible;
  if (auto* customizer = AvatarCustomizer()) {
    if (auto* avatar = customizer->Avatar()) avatar->SetVisible(visible);
  }
}

Zuq::Engine::Routine MyPlayer::UpdateEquipment(Common::AvatarEquipments equipments) {
  auto* customizer = AvatarCustomizer();
  auto current = AvatarEquipments();
  // The comparison comes before the avatar changes, since afterwards the sets would be equal and
  // nothing would be uploaded.
  if (equipments.Equals(current ? &*current : nullptr)) co_return;
  if (customizer) customizer->UpdateCustomAvatar(&equipments);
  auto* client = Client();
  if (!client) co_return;
  if (!BasicInformation) {
    world().Log().Warning("BasicInformation が設定される前の装備更新はフィードバックされません");
    co_return;
  }
  BasicInformation = equipments.ApplyTo(*BasicInformation);
  auto reply = client->UpdateMyBasicInformation2AsFuture(*BasicInformation);
  co_await reply.get();
  // The version steps whatever the reply said: peers then fetch the record the server holds.
  ++exParam_[0];
}

Zuq::Engine::Routine MyPlayer::UpdateProfileCardRoutine(
    std::shared_ptr<const ProfileCard> profileCard) {
  // Compares pointers: the card object sent last is skipped, while an equal copy is sent again.
  if (!profileCard || profileCard == profileCard_) co_return;
  auto* client = Client();
  if (!client) co_return;
  // Remembered once a client exists, so a call made without one can be repeated with the same
  // card.
  profileCard_ = profileCard;
  auto reply = client->UpdateMyProfileCardAsFuture(*profileCard);
  co_await reply.get();
}

Zuq::Engine::Routine MyPlayer::UpdateBadgesBitMask(std::int32_t badgesBitMask) {
  // Never made here: a connection manager made on demand would start connecting by itself.
  auto* manager = ConnectionManager::Current();
  if (!manager) {
    world().Log().Warning("ConnectionManager がないためバッジを追加できません");
    co_return;
  }
  auto added = manager->AddMyBadgeAsFutureWrapper(badgesBitMask);
  co_await added;
}

Zuq::Engine::Routine MyPlayer::ApplyBasicInformation(BasicInformation2 basicInformation) {
  // Stored first so that UpdateEquipment finds a record: changed equipment is then uploaded
  // instead of stopping at the warning, and equal equipment sends nothing.
  BasicInformation = basicInformation;
  const auto& name = basicInformation.DisplayName.Str();
  ShowCaption(name ? *name : "",
              Util::BasicInformationExtensions::IsAdministrator(basicInformation));
  co_await UpdateEquipment(Common::AvatarEquipments(basicInformation));
}

}  // namespace Scenes::Character

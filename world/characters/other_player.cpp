/*
 * Turns network reports about another user into movement of a passive body. A report never moves
 * the body itself: OnReport builds an action and leaves it in nextAction_, and OnFrame makes it
 * the current one as soon as the running action may be interrupted, starts it and then advances it
 * each frame. delay_ ties the two together, since frames add to it and a report turns it into a
 * speed. The appearance fetch runs beside this as a routine, started on attaching and again when
 * the equipment version differs.
 */
#include "world/characters/other_player.h"

#include <cmath>
#include <limits>

#include "client/network_client.h"
#include "engine/world.h"
#include "foundation/core/basic_information_extensions.h"
#include "world/characters/my_player.h"
#include "world/characters/profile_card_presenter.h"

namespace Scenes::Character {

using Zuq::Engine::Vec3;
using ZuqgNetworkClient::NetworkView;

namespace {

// A view's equipment version; a view without extra data reads 0.
std::uint8_t VersionOf(const std::vector<std::uint8_t>& exParam) {
  return exParam.empty() ? 0 : exParam[0];
}

Vec3 ToVec3(const Zuqg::Protocol::Multi::Float3& f) {
  return {f.X, f.Y, f.Z};
}

}  // namespace

void OtherPlayer::OnWake() {
  BasePlayer::OnWake();
  // The cast gives null for any other kind of body. OnFrame then does nothing, and the grounding
  // state reads OnGround.
  body_ = dynamic_cast<Common::InGameCharacterPassive*>(InGameCharacter());
}

void OtherPlayer::AttachNetworkView(NetworkView& view) {
  userId_ = view.UserId();
  client_ = view.GetNetworkClient();
  transform().SetPosition(ToVec3(view.Position()));
  view.Attach(this);
  view.OnDeactivated = &OtherPlayer::DestroyCharacterOf;
  // The view may outlive the player, so the handler holds a weak handle and falls back to the
  // default update once the player is gone.
  view.OnUpdate = [self = Zuq::Engine::Ref<OtherPlayer>(this)](NetworkView& v) {
    if (auto* player = self.Get()) {
      player->OnReport(v);
    } else {
      NetworkView::OnUpdateDefault(v);
    }
  };
  // The version present at attaching counts as known, so a first report carrying the same one asks
  // for no second fetch.
  exParams_.assign(view.ExParam().begin(), view.ExParam().end());
  RequestAppearance();
}

void OtherPlayer::DestroyCharacterOf(NetworkView& view) {
  if (auto* object = view.GetSceneObject()) object->world().Destroy(*object);
}

void OtherPlayer::OnDestroyed() {
  auto* client = dynamic_cast<ZuqgNetworkClient::NetworkClient*>(client_.Get());
  if (!client) return;
  // The view is looked up again by user id because it may have been freed meanwhile. The id may
  // also belong to a newer view bound to another player by now, whose handlers must stay, hence
  // the comparison with this.
  if (NetworkView* view = client->GetNetworkView(userId_); view && view->GetComponent() == this) {
    view->OnUpdate = &NetworkView::OnUpdateDefault;
    view->OnDeactivated = nullptr;
  }
}

OtherPlayer::GroundingState OtherPlayer::GetGroundingState() const {
  return body_ ? body_->State() : GroundingState::OnGround;
}

void OtherPlayer::SetGroundingState(GroundingState state) {
  if (body_) body_->SetState(state);
}

void OtherPlayer::ShowProfileCard() {
  auto equipments = AvatarEquipments();
  if (equipments && equipments->race == Race::XAN) return;
  auto* presenter = world().FindService<IProfileCardPresenter>();
  if (!presenter) {
    world().Log().Warning("No profile card presenter is set; the card of user " +
                          std::to_string(userId_) + " is not shown");
    return;
  }
  // A user whose record has not arrived counts as no guest.
  const bool guest =
      BasicInformation && Util::BasicInformationExtensions::IsGuest(*BasicInformation);
  presenter->ShowOtherProfileCard(userId_, !guest);
}

// ---- reports

void OtherPlayer::OnReport(NetworkView& view) {
  const std::int16_t userState = view.UserState();
  const NetworkPlayerState state = GetStateFrom(userState);
  const std::uint8_t seq = GetSequenceIndexFrom(userState);
  // Two frames' time is added to what the frames have counted. A report 12 frames of 1/60 s after
  // the last one divides its distance by 14/60 s, so the walk lasts two frames longer than the gap
  // and the body does not stand still waiting for the next report.
  delay_ += 2 * world().Time().DeltaSeconds();
  // Any difference counts, not just a higher number, so a byte that wraps from 255 to 0 is
  // noticed. The comparison must come before exParams_ is overwritten below.
  if (VersionOf(exParams_) != VersionOf(view.ExParam())) RequestAppearance();

  const Vec3 p = ToVec3(view.Position());
  const Vec3 f = GetForwardVector(view.Direction());
  const MyPlayer::Tunables constants = MyPlayer::CurrentTunables(world());
  // A jump is replayed once, however many reports carry its counter.
  auto isNewJump = [&] {
    // With 3 current, a report of 4 is a new jump. Once that jump runs, 4 is the current index and
    // further reports of 4 are dropped, also after the landing.
    if (seq == currentAction_.SequenceIndex) return false;
    return !(nextAction_ && nextAction_->SequenceIndex == seq &&
             std::holds_alternative<Jump>(nextAction_->kind));
  };
  switch (state) {
    case NetworkPlayerState::OnGround:
      nextAction_ = MakeFollow(seq, p, f, GroundingState::OnGround);
      break;
    case NetworkPlayerState::VerticalJump:
      if (isNewJump()) {
        nextAction_ = PlayerAction{seq, Jump::From(p, {0, constants.jumpSpeed, 0})};
      }
      break;
    case NetworkPlayerState::RunningJump:
      if (isNewJump()) {
        nextAction_ = PlayerAction{
            seq, Jump::From(p, {f.x * constants.forwardSpeedOnGround, constants.jumpSpeed,
                                f.z * constants.forwardSpeedOnGround})};
      }
      break;
    case NetworkPlayerState::Levitating:
      nextAction_ = MakeFollow(seq, p, f, GroundingState::Levitating);
      break;
    case NetworkPlayerState::Diving:
      nextAction_ = MakeFollow(seq, p, f, GroundingState::Jumping);
      break;
    default:
      break;  // unknown kinds only count toward the delay
  }
  // MakeFollow has read the delay by now; clearing it earlier would make the speed infinite.
  delay_ = 0;
  exParams_.assign(view.ExParam().begin(), view.ExParam().end());
}

OtherPlayer::PlayerAction OtherPlayer::MakeFollow(std::uint8_t seq, Vec3 destination, Vec3 forward,
                                                  GroundingState state) const {
  const MyPlayer::Tunables constants = MyPlayer::CurrentTunables(world());
  Follow follow{destination, forward, 0, state, false};
  // The distance is measured from where the character is shown now, not from the previous report,
  // so any lag is made up in the next follow.
  const float distance = Vec3::Distance(transform().Position(), destination);
  // No time since the last report (frames of no time): straight there, never a NaN speed.
  if (distance > 0) {
    follow.speed = delay_ > 0 ? distance / delay_ : std::numeric_limits<float>::infinity();
  }
  switch (state) {
    case GroundingState::OnGround:
      follow.isTooFar = follow.speed > 2 * constants.forwardSpeedOnGround;
      break;
    case GroundingState::Levitating:
      follow.isTooFar = follow.speed > 2 * constants.forwardSpeedInLevitation;
      break;
    case GroundingState::Jumping:
      // A dive is never teleported, however fast; Update moves it the whole way.
      follow.isTooFar = false;
      break;
  }
  return {seq, follow};
}

// ---- per frame

void OtherPlayer::OnFrame() {
  if (!body_) return;
  const float dt = world().Time().DeltaSeconds();
  delay_ += dt;
  if (nextAction_ && CanBeInterruptedBy(*nextAction_)) {
    currentAction_ = std::move(*nextAction_);
    // A moved-from optional still holds a value, so without the reset the same action would start
    // again next frame.
    nextAction_.reset();
    Start(currentAction_);
  }
  Update(currentAction_, dt);
}

// A follow gives way at once, and a levitating follow ends even a jump. Otherwise a jump must have
// taken off and then landed or run out of airborne time. The take-off flag is needed because the
// body is also OnGround during the run-up.
bool OtherPlayer::CanBeInterruptedBy(const PlayerAction& next) const {
  const auto* jump = std::get_if<Jump>(&currentAction_.kind);
  if (!jump) return true;
  const auto* follow = std::get_if<Follow>(&next.kind);
  if (follow && follow->groundingState == GroundingState::Levitating) return true;
  return jump->alreadyTookOff && (GetGroundingState() == GroundingState::OnGround ||
                                  jump->airborneTime >= Jump::AirborneTimeMax);
}

void OtherPlayer::Start(PlayerAction& action) {
  if (auto* follow = std::get_if<Follow>(&action.kind)) {
    SetGroundingState(follow->groundingState);
    if (follow->isTooFar) body_->Transport(follow->destination, follow->forward);
  } else if (auto* jump = std::get_if<Jump>(&action.kind)) {
    ++jumpsStarted_;
    const MyPlayer::Tunables constants = MyPlayer::CurrentTunables(world());
    const float c = GetGroundingState() == GroundingState::Levitating
                        ? constants.forwardSpeedInLevitation
                        : constants.forwardSpeedOnGround;
    const Vec3 position = transform().Position();
    Vec3 toTakeoff = jump->takeoffPosition - position;
    // The time is that of the horizontal distance at speed c, so the run-up moves horizontally at
    // exactly c: 3 units along x give a velocity of (c, 0, 0).
    const float t =
        c > 0 ? std::sqrt(toTakeoff.x * toTakeoff.x + toTakeoff.z * toTakeoff.z) / c : 0;
    if (t != 0) {
      jump->velocity = toTakeoff / t;
      jump->forward = jump->velocity;
    } else {
      // There is no horizontal way to go, so no direction can be derived. Before take-off Update
      // uses just the length of this velocity, which is c, and the body keeps its facing.
      jump->velocity = {0, 0, c};
      jump->forward = body_->Forward();
    }
  }
}

void OtherPlayer::Update(PlayerAction& action, float deltaTime) {
  if (auto* follow = std::get_if<Follow>(&action.kind)) {
    Update(*follow, deltaTime);
  } else if (auto* jump = std::get_if<Jump>(&action.kind)) {
    Update(*jump, deltaTime);
  }
}

void OtherPlayer::Update(Follow& follow, float deltaTime) {
  // Start has already transported the body to the destination.
  if (follow.isTooFar) return;
  // A follow made with no time since the last report goes straight there, whatever this
  // frame's time (an infinite speed times a frame of no time would be NaN).
  const float step = std::isinf(follow.speed) ? follow.speed : follow.speed * deltaTime;
  const Vec3 next = Vec3::MoveTowards(transform().Position(), follow.destination, step);
  body_->MoveTo(next);
  body_->Forward(follow.forward);
}

void OtherPlayer::Update(Jump& jump, float deltaTime) {
  switch (GetGroundingState()) {
    case GroundingState::OnGround:
    case GroundingState::Levitating: {
      // The jump has landed and rests here until OnFrame lets the next action take over.
      if (jump.alreadyTookOff) return;
      if (jump.timeBeforeTakeOff < Jump::TimeBeforeTakeOffMax) {
        const Vec3 next = Vec3::MoveTowards(transform().Position(), jump.takeoffPosition,
                                            jump.velocity.Magnitude() * deltaTime);
        body_->MoveTo(next);
        body_->Forward(jump.forward);
        // The distance is read back from the transform after the move, so a body that did not get
        // there keeps trying until the 0.3 s are used up; then the branch below transports it. The
        // limit on the square means about 0.00001 units.
        if ((jump.takeoffPosition - transform().Position()).SqrMagnitude() >= 9.9999994e-11f) {
          jump.timeBeforeTakeOff += deltaTime;
          return;
        }
      } else {
        body_->Transport(jump.takeoffPosition, jump.forward);
      }
      jump.alreadyTookOff = true;
      jump.velocity = jump.initialVelocityOfJump;
      // A vertical jump has no horizontal speed to face along and keeps the facing of its run-up.
      if (jump.velocity.x != 0 || jump.velocity.z != 0) {
        jump.forward = {jump.velocity.x, 0, jump.velocity.z};
      }
      SetGroundingState(GroundingState::Jumping);
      jump.timeBeforeTakeOff += deltaTime;
      return;
    }
    case GroundingState::Jumping: {
      // Gravity is taken off the speed before the move, and the ground is tested after it, so a
      // landing shows in the frame in which it happens.
      jump.velocity.y -= MyPlayer::CurrentTunables(world()).gravityAcceleration * deltaTime;
      body_->MoveTo(transform().Position() + jump.velocity * deltaTime);
      body_->Forward(jump.forward);
      jump.airborneTime += deltaTime;
      if (body_->IsGroundedPhysically()) SetGroundingState(GroundingState::OnGround);
      return;
    }
  }
}

// ---- appearance

void OtherPlayer::RequestAppearance() {
  // One fetch at a time; changes meanwhile make one more after it, so the newest answer is the
  // one shown and a fast-changing version cannot make a fetch per report.
  if (fetchRunning_) {
    refetchWanted_ = true;
    return;
  }
  fetchRunning_ = true;
  StartRoutine(FetchAppearance());
}

Zuq::Engine::Routine OtherPlayer::FetchAppearance() {
  // Also when the routine is stopped, so a later change can fetch again.
  struct Done {
    Zuq::Engine::Ref<OtherPlayer> self;
    // The routine may be torn down after the player is gone, so the flag is reached through a weak
    // handle.
    ~Done() {
      if (auto* player = self.Get()) player->fetchRunning_ = false;
    }
  } done{Zuq::Engine::Ref<OtherPlayer>(this)};
  do {
    // Cleared before the wait, so that a change during the fetch sets it again. Versions 1, 2 and
    // 3 arriving during one fetch lead to a single further one.
    refetchWanted_ = false;
    co_await AcquireBasicInformation(dynamic_cast<ZuqgNetworkClient::NetworkClient*>(client_.Get()),
                                     userId_);
  } while (refetchWanted_);
}

}  // namespace Scenes::Character
